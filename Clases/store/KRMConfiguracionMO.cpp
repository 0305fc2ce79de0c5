/*
 * Starts a new settings record with the current time and units that suit the default locale.
 */
#include "store/KRMConfiguracionMO.h"
#include "kit/core/Clock.h"

#include <QLocale>

QString KRMConfiguracionMO::entidad() const {
    return QStringLiteral("Configuration");
}

void KRMConfiguracionMO::awakeFromInsert() {
    KRMMO::awakeFromInsert();
    setValue("autoactualizaFecha", kit::Clock::now());
    // The US and UK imperial systems both get inches and pounds.
    const bool metrico = QLocale().measurementSystem() == QLocale::MetricSystem;
    setValue("unidad_medida", metrico ? "cm" : "in");
    setValue("unidad_peso", metrico ? "kg" : "lb");
}
