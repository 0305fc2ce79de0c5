#pragma once

#include "kit/format/NumberFormatter.h"

// The formatter of amount fields: shows currency in the user's locale and also takes an amount
// typed as a plain number.
class KRMFormatoMoneda : public kit::NumberFormatter {
public:
    KRMFormatoMoneda();

    bool getObjectValue(QVariant* value, const QString& text, QString* errorDescription) const override;
};
