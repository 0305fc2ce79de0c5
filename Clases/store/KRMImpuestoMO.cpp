#include "store/KRMImpuestoMO.h"

QString KRMImpuestoMO::entidad() const {
    return QStringLiteral("Tax");
}

QVariant KRMImpuestoMO::value(const QString& key) const {
    if (key == QLatin1String("entidad")) return entidad();
    return Object::value(key);
}
