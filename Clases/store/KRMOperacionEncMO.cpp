#include "store/KRMOperacionEncMO.h"
#include "kit/data/Clock.h"

QString KRMOperacionEncMO::entidad() const {
    return QStringLiteral("Sale");
}

QVariant KRMOperacionEncMO::value(const QString& key) const {
    if (key == QLatin1String("entidad")) return entidad();
    return Object::value(key);
}

void KRMOperacionEncMO::awakeFromInsert() {
    setValue("fecha", kit::Clock::now());
    setValue("vencimiento", kit::Clock::now());
}
