#pragma once

#include "kit/format/ValueTransformer.h"

// The image stored at a file URL; where there is none, the theme's no-photo image at the size of
// the cell that shows it.
class KRMTransformadorMiniatura : public kit::ValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
    bool allowsReverseTransformation() const override { return false; }
};
