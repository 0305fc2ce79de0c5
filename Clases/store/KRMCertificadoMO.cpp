/*
 * Gives a certificate its entity name and dates it on insertion.
 */
#include "store/KRMCertificadoMO.h"
#include "kit/core/Clock.h"

QString KRMCertificadoMO::entidad() const {
    return QStringLiteral("Certificate");
}

void KRMCertificadoMO::awakeFromInsert() {
    setValue("fecha", kit::Clock::now());
}
