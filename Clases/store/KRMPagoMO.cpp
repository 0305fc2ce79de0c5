#include "store/KRMPagoMO.h"
#include "kit/data/Clock.h"

QString KRMPagoMO::entidad() const {
    return QStringLiteral("Payment");
}

QVariant KRMPagoMO::value(const QString& key) const {
    if (key == QLatin1String("entidad")) return entidad();
    return Object::value(key);
}

void KRMPagoMO::awakeFromInsert() {
    setValue("fecha", kit::Clock::now());
}
