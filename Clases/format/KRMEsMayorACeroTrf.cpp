#include "format/KRMEsMayorACeroTrf.h"

#include "kit/data/Numbers.h"

bool KRMEsMayorACeroTrf::esMayorACero(const QVariant& value) {
    // Compared in single precision, so amounts stored as floats elsewhere compare the same way.
    return kit::isNumber(value) && float(kit::doubleValue(value)) > 0.0001f;
}

QVariant KRMEsMayorACeroTrf::transformedValue(const QVariant& value) const {
    return esMayorACero(value);
}
