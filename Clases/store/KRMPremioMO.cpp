/*
 * Names the record "Contest" and dates it after the base class set-up.
 */
#include "store/KRMPremioMO.h"
#include "kit/core/Clock.h"

QString KRMPremioMO::entidad() const {
    return QStringLiteral("Contest");
}

void KRMPremioMO::awakeFromInsert() {
    KRMMO::awakeFromInsert();
    setValue("fecha", kit::Clock::now());
}
