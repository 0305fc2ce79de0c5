/*
 * Turns numbers into currency text with one formatter, set up in the constructor and reused by
 * each conversion.
 */
#include "format/KRMTransformadorMoneda.h"

#include "kit/data/Numbers.h"

KRMTransformadorMoneda::KRMTransformadorMoneda() {
    formateoMoneda.setNumberStyle(kit::NumberFormatter::Style::Currency);
    formateoMoneda.setRoundingIncrement(0.01);
}

QVariant KRMTransformadorMoneda::transformedValue(const QVariant& value) const {
    if (!kit::isNumber(value)) return QString();
    const QString texto = formateoMoneda.stringForObjectValue(value);
    // An empty result becomes an invalid QVariant, unlike the empty string returned for a
    // non-number.
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}
