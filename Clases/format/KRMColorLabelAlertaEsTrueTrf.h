#pragma once

#include "kit/format/ValueTransformer.h"

// Red for a true number, the secondary label colour otherwise.
class KRMColorLabelAlertaEsTrueTrf : public kit::ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
};
