#pragma once

#include <QFlags>
#include <QFont>
#include <QString>

namespace kit::text {

enum class FontTrait { Bold = 0x1, Italic = 0x2, Condensed = 0x4 };
Q_DECLARE_FLAGS(FontTraits, FontTrait)
Q_DECLARE_OPERATORS_FOR_FLAGS(FontTraits)

// The face `family` at `size` points when the system has it (Qt would silently give another
// family), else the application's font at `fallbackSize`; then given the traits.
QFont fontNamed(const QString& family, double size, double fallbackSize, FontTraits traits = {});

} // namespace kit::text
