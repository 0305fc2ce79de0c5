#pragma once

#include "kit/format/Formatter.h"
#include "kit/format/NumberFormatter.h"

// The formatter of rates and percentages: they are fractions in the store and per cent on screen
// ("16%" for 0.16); "16" and "16%" both read as 0.16.
class KRMFormatoPorcentaje : public kit::Formatter {
public:
    KRMFormatoPorcentaje();

    QString stringForObjectValue(const QVariant& valor) const override;
    bool getObjectValue(QVariant* valor, const QString& texto, QString* error) const override;

private:
    kit::NumberFormatter porcentaje_;
    kit::NumberFormatter numero_;
};
