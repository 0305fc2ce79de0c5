/*
 * Names the record "Contract" and starts both signing and expiry at the current time.
 */
#include "store/KRMRepresentacionMO.h"
#include "kit/core/Clock.h"

QString KRMRepresentacionMO::entidad() const {
    return QStringLiteral("Contract");
}

void KRMRepresentacionMO::awakeFromInsert() {
    setValue("fecha_firma", kit::Clock::now());
    setValue("fecha_vencimiento", kit::Clock::now());
}
