// The settings accessors of the application's delegate: units, the own contact and the counters.
#include "shell/KRMDelegado.h"

#include "shell/KRMTema.h"
#include "store/KRMConfiguracionMO.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMMO.h"

#include <algorithm>

namespace {

// Only the last arranged object counts. The result is null when there is no controller, when
// nothing is arranged, or when that last object is not a Registro; earlier objects are not tried
// in its place.
template <class Registro> Registro* ultimoArreglado(const kit::controllers::ArrayController* matriz) {
    if (!matriz) return nullptr;
    const kit::data::ObjectList arreglados = matriz->arrangedObjects();
    return arreglados.isEmpty() ? nullptr : dynamic_cast<Registro*>(arreglados.last());
}

} // namespace

kit::data::Object* KRMDelegado::registroConfiguracion() const {
    return ultimoArreglado<KRMConfiguracionMO>(matrizConfiguracion_);
}

// "--" stands in both for a missing settings record and for an unset attribute. A stored empty
// text is still a valid value and comes back empty.
QString KRMDelegado::textoDeConfiguracion(const QString& atributo) const {
    const kit::data::Object* configuracion = registroConfiguracion();
    const QVariant texto = configuracion ? configuracion->value(atributo) : QVariant();
    return texto.isValid() ? texto.toString() : QStringLiteral("--");
}

QString KRMDelegado::unidadMedida() const {
    return textoDeConfiguracion(QStringLiteral("unidad_medida"));
}

QString KRMDelegado::unidadPeso() const {
    return textoDeConfiguracion(QStringLiteral("unidad_peso"));
}

KRMContactoMO* KRMDelegado::registroSoyYo() const {
    return ultimoArreglado<KRMContactoMO>(matrizYo_);
}

// Stores the new number before returning it: an unset counter gives 1, and a counter at 7 gives 8
// and stays at 8. Without a settings record it returns 0 and stores nothing, so callers can get 0
// repeatedly.
qint64 KRMDelegado::siguientePuntero(const QString& atributo) {
    kit::data::Object* configuracion = registroConfiguracion();
    if (!configuracion) return 0;
    const QVariant actual = configuracion->value(atributo);
    const qint64 siguiente = actual.isValid() ? actual.toLongLong() + 1 : 1;
    configuracion->setValue(atributo, siguiente);
    return siguiente;
}

qint64 KRMDelegado::nuevoPunteroFotos() {
    return siguientePuntero(QStringLiteral("punteroFotos"));
}

qint64 KRMDelegado::nuevoPunteroObras() {
    return siguientePuntero(QStringLiteral("punteroObras"));
}

// Raises the photo counter to the highest registroId in use, or to minimo if that is higher, so
// that the next nuevoPunteroFotos goes past them all. With minimo 10, a highest registroId of 42
// and a counter at 30, the counter becomes 42 and the next number is 43; a counter already at 50
// is left alone.
void KRMDelegado::asegurarPunteroFotos(qint64 minimo) {
    kit::data::Object* configuracion = registroConfiguracion();
    if (!configuracion) return;
    qint64 mayor = minimo;
    kit::data::Context* contexto = managedObjectContext();
    for (const auto& entidad : contexto->model().entities())
        for (kit::data::Object* objeto : contexto->objects(entidad->name))
            if (dynamic_cast<KRMMO*>(objeto))
                mayor = std::max(mayor, objeto->value("registroId").toLongLong());
    // Unset counts as 0, as the counter reads it; anything that is not a number is replaced.
    bool esNumero = false;
    const QVariant actual = configuracion->value("punteroFotos");
    const qint64 puntero = actual.isValid() ? actual.toLongLong(&esNumero) : 0;
    if ((actual.isValid() && !esNumero) || puntero < mayor) configuracion->setValue("punteroFotos", mayor);
}

// This counter lives in the delegate and not in the settings record, so it works before that
// record exists and its increments are no change to the store.
qint64 KRMDelegado::nuevoPunteroUndoImagenes() {
    return ++punteroUndoImagenes_;
}

QImage KRMDelegado::imagenNoFoto() const {
    return KRMTema::imagenNoFoto();
}
