#include "store/KRMCertificadoMO.h"
#include "kit/data/Clock.h"

QString KRMCertificadoMO::entidad() const {
    return QStringLiteral("Certificate");
}

void KRMCertificadoMO::awakeFromInsert() {
    setValue("fecha", kit::Clock::now());
}
