#pragma once

#include "kit/format/NumberFormatter.h"

// The formatter of rate and percentage fields. Rates and percentages are fractions in the store and
// per cent on screen; "10" and "10%" both read as 0.1.
class KRMFormatoPorcentaje : public kit::Formatter {
public:
    KRMFormatoPorcentaje();

    QString stringForObjectValue(const QVariant& valor) const override;
    bool getObjectValue(QVariant* valor, const QString& texto, QString* error) const override;

private:
    kit::NumberFormatter porcentaje_;
    kit::NumberFormatter numero_;
};
