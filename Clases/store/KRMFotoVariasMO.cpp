/*
 * Gives extra photos their display name and stamps fecha after the base insertion step.
 */
#include "store/KRMFotoVariasMO.h"
#include "kit/core/Clock.h"

QString KRMFotoVariasMO::entidad() const {
    return QStringLiteral("Image");
}

void KRMFotoVariasMO::awakeFromInsert() {
    KRMMO::awakeFromInsert();
    setValue("fecha", kit::Clock::now());
}
