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
        return value.metaType() == QMetaType::fromType<data::Decimal>();
    }
}

double doubleValue(const QVariant& value) {
    if (!isNumber(value)) return 0.0;
    if (value.metaType() == QMetaType::fromType<data::Decimal>())
        return value.value<data::Decimal>().toDouble();
    return value.toDouble();
}

} // namespace kit
