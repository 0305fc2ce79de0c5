#include "format/KRMFormatoMoneda.h"

namespace {

// Currency rounded to the cent, in the locale given, with the currency's own decimals.
void comoMoneda(kit::NumberFormatter& formato, const QLocale& locale) {
    formato.setLocale(locale);
    formato.setNumberStyle(kit::NumberFormatter::Style::Currency);
    formato.setRoundingIncrement(0.01);
}

} // namespace

KRMFormatoMoneda::KRMFormatoMoneda() {
    comoMoneda(*this, locale());
}

bool KRMFormatoMoneda::getObjectValue(QVariant* value, const QString& text, QString* errorDescription) const {
    kit::NumberFormatter numero;
    numero.setLocale(locale());
    numero.setRoundingIncrement(0.01);
    kit::NumberFormatter moneda;
    comoMoneda(moneda, locale());

    // A plain number is read as if it had been typed in currency form.
    QString texto = text;
    QVariant simple;
    if (numero.getObjectValue(&simple, text, nullptr) && simple.isValid()) {
        const QString enMoneda = moneda.stringForObjectValue(simple);
        if (!enMoneda.isEmpty()) texto = enMoneda;
    }
    return NumberFormatter::getObjectValue(value, texto, errorDescription);
}
