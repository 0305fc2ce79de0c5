#pragma once

#include <QString>

#include <optional>

namespace kit::ui {

// Numbers read from a text field as the platform reads them: leading blanks skipped, then the
// longest number at the start ("12abc" is 12, "1.5e2 px" is 150); a text that starts with no
// number reads as 0.

// The leading number, or nothing when the text starts with none. It may be infinite when the digits
// overflow a double.
std::optional<double> leadingNumber(const QString& text);
// As a single-precision float (infinite when it overflows one).
float floatValue(const QString& text);
// The leading whole number ("12.7" is 12), held to the range of int.
int intValue(const QString& text);

} // namespace kit::ui
