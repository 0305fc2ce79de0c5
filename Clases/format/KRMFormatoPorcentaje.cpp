#include "format/KRMFormatoPorcentaje.h"

#include "kit/data/Numbers.h"

KRMFormatoPorcentaje::KRMFormatoPorcentaje() {
    porcentaje_.setNumberStyle(kit::NumberFormatter::Style::Percent);
    porcentaje_.setMaximumFractionDigits(2);
    numero_.setMaximumFractionDigits(4);
    numero_.setLenient(true);
}

QString KRMFormatoPorcentaje::stringForObjectValue(const QVariant& valor) const {
    return porcentaje_.stringForObjectValue(kit::isDecimal(valor) ? QVariant(kit::doubleValue(valor))
                                                                  : valor);
}

bool KRMFormatoPorcentaje::getObjectValue(QVariant* valor, const QString& texto, QString* error) const {
    const QString limpio = texto.trimmed();
    if (limpio.endsWith(porcentaje_.locale().percent()))
        return porcentaje_.getObjectValue(valor, limpio, error);
    QVariant leido;
    if (!numero_.getObjectValue(&leido, limpio, error)) return false;
    *valor = leido.isValid() ? QVariant(kit::doubleValue(leido) / 100.0) : QVariant();
    return true;
}
