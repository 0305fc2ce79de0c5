#include "store/KRMCertificadoMO.h"
#include "kit/data/Clock.h"

QString KRMCertificadoMO::entidad() const {
    return QStringLiteral("Certificate");
}

QVariant KRMCertificadoMO::value(const QString& key) const {
    if (key == QLatin1String("entidad")) return entidad();
    return Object::value(key);
}

void KRMCertificadoMO::awakeFromInsert() {
    setValue("fecha", kit::Clock::now());
}
