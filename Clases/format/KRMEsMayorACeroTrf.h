#pragma once

#include "kit/format/ValueTransformer.h"

// Whether the value is a number above 0.0001.
class KRMEsMayorACeroTrf : public kit::ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;

    // The test itself, shared with the colour that warns of a value not above zero.
    static bool esMayorACero(const QVariant& value);
};
