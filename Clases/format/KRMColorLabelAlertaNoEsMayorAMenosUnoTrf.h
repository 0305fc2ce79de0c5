#pragma once

#include "kit/format/ValueTransformer.h"

// Red unless the value is a number whose whole part is 0 or more (copies left, for instance).
class KRMColorLabelAlertaNoEsMayorAMenosUnoTrf : public kit::ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
};
