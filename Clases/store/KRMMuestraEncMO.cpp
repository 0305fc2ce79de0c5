#include "store/KRMMuestraEncMO.h"
#include "kit/data/Clock.h"

QString KRMMuestraEncMO::entidad() const {
    return QStringLiteral("Exhibition");
}

void KRMMuestraEncMO::awakeFromInsert() {
    KRMMO::awakeFromInsert();
    setValue("fecha", kit::Clock::now());
}
