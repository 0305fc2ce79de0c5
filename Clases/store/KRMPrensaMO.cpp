/*
 * Names the record "Review" and dates it after the base class set-up.
 */
#include "store/KRMPrensaMO.h"
#include "kit/core/Clock.h"

QString KRMPrensaMO::entidad() const {
    return QStringLiteral("Review");
}

void KRMPrensaMO::awakeFromInsert() {
    KRMMO::awakeFromInsert();
    setValue("fecha", kit::Clock::now());
}
