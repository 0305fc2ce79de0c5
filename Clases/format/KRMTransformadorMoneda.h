#pragma once

#include "kit/format/NumberFormatter.h"
#include "kit/format/ValueTransformer.h"

// A number as currency text in the user's locale, rounded to the cent and shown with the currency's
// own decimals; the empty text for what is not a number.
class KRMTransformadorMoneda : public kit::ValueTransformer {
public:
    KRMTransformadorMoneda();
    QVariant transformedValue(const QVariant& value) const override;

private:
    kit::NumberFormatter formateoMoneda;
};
