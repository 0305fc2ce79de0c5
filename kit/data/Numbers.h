#pragma once

#include <QVariant>

namespace kit {

// Whether a value is a number as bindings see one: an integer, a floating-point value, a Boolean
// or a Decimal. A text never is, even one made of digits.
bool isNumber(const QVariant& value);

// By type: any integer type but bool; double or float; a Decimal.
bool isInteger(const QVariant& value);
bool isFloating(const QVariant& value);
bool isDecimal(const QVariant& value);

// The number's value as a double; 0 for what is not a number.
double doubleValue(const QVariant& value);

} // namespace kit
