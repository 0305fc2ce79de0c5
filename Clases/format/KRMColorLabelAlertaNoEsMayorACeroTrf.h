#pragma once

#include "kit/format/ValueTransformer.h"

// Red unless the value is a number above 0.0001 (an amount or count that is not yet there).
class KRMColorLabelAlertaNoEsMayorACeroTrf : public kit::ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
};
