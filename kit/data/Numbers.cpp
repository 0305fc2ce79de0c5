/*
 * Classifies a QVariant by its stored type, without trying to convert it, and reads numbers as
 * doubles.
 */
#include "kit/data/Numbers.h"

#include "kit/data/Decimal.h"

namespace kit {

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return isDecimal(value);
    }
}

bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// Decimal is registered at run time and has no constant to switch on, so the meta types are
// compared.
bool isDecimal(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<data::Decimal>();
}

// The isNumber test comes first because QVariant would otherwise turn the text "12" into 12; here
// it gives 0.
double doubleValue(const QVariant& value) {
    if (!isNumber(value)) return 0.0;
    if (isDecimal(value)) return value.value<data::Decimal>().toDouble();
    return value.toDouble();
}

} // namespace kit
