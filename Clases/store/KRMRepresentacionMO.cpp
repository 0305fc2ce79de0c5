#include "store/KRMRepresentacionMO.h"
#include "kit/data/Clock.h"

QString KRMRepresentacionMO::entidad() const {
    return QStringLiteral("Contract");
}

QVariant KRMRepresentacionMO::value(const QString& key) const {
    if (key == QLatin1String("entidad")) return entidad();
    return Object::value(key);
}

void KRMRepresentacionMO::awakeFromInsert() {
    setValue("fecha_firma", kit::Clock::now());
    setValue("fecha_vencimiento", kit::Clock::now());
}
