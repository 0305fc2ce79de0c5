/*
 * Names the record "Payment" and dates new ones on insertion.
 */
#include "store/KRMPagoMO.h"
#include "kit/core/Clock.h"

QString KRMPagoMO::entidad() const {
    return QStringLiteral("Payment");
}

void KRMPagoMO::awakeFromInsert() {
    setValue("fecha", kit::Clock::now());
}
