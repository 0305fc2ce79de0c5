#include "store/KRMObraMO.h"
#include "shell/KRMDelegado.h"

#include "kit/data/Clock.h"

QString KRMObraMO::entidad() const {
    return QStringLiteral("Artwork");
}

void KRMObraMO::awakeFromInsert() {
    KRMMO::awakeFromInsert();
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado) return;
    setValue("codigoNumerico", delegado->nuevoPunteroObras());
    setValue("fecha_incorporacion", kit::Clock::now());
    setValue("fecha_realizacion", kit::Clock::now());
    setValue("anchoUnidad", delegado->unidadMedida());
    setValue("altoUnidad", delegado->unidadMedida());
    setValue("profundoUnidad", delegado->unidadMedida());
    setValue("pesoUnidad", delegado->unidadPeso());
}
