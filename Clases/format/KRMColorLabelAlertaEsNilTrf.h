#pragma once

#include "kit/format/ValueTransformer.h"

// Red for an absent value, the secondary label colour for any present one.
class KRMColorLabelAlertaEsNilTrf : public kit::ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
};
