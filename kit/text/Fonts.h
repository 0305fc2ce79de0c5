#pragma once

#include <QFlags>
#include <QFont>
#include <QString>
#include <QStringList>

namespace kit::text {

enum class FontTrait { Bold = 0x1, Italic = 0x2, Condensed = 0x4 };
Q_DECLARE_FLAGS(FontTraits, FontTrait)
Q_DECLARE_OPERATORS_FOR_FLAGS(FontTraits)

// Whether the system has the face; QFont would silently give another family.
bool hasFontFamily(const QString& family);

// The first of `families` the system has, at `size` points, else the application's font at
// `fallbackSize`; then given the traits.
QFont fontNamed(const QStringList& families, double size, double fallbackSize, FontTraits traits = {});

} // namespace kit::text
