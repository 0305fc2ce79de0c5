/*
 * Computes a sale line's amount and, when the line is edited through its setter keys, marks the
 * linked artwork, its collection and its author by writing their `actualizador` key. Such an edit
 * stores the value first, then marks those records, then registers an undo step that marks them
 * again and renews itself. A separate static query adds up one figure over the lines fetched for a
 * given record.
 */
#include "store/KRMOperacionDetMO.h"

#include "format/KRMMoneda.h"

#include "kit/data/Context.h"
#include "kit/data/Predicate.h"
#include "kit/undo/UndoManager.h"

#include <QPointer>

namespace {

// Which attribute each setter key writes.
QString atributoDeSetter(const QString& key) {
    if (key == u"cantidadSetter") return QStringLiteral("cantidad");
    if (key == u"precioSetter") return QStringLiteral("precio");
    if (key == u"descuentoSetter") return QStringLiteral("descuento");
    return {};
}

// Callers can pass the result of a relation unchecked, because a missing record is skipped.
void actualizar(kit::data::Object* registro) {
    if (registro) registro->setValue("actualizador", true);
}

// The artwork's own figures, then those of its collection and its author.
void actualizarObra(kit::data::Object* obra) {
    if (!obra) return;
    actualizar(obra);
    actualizar(obra->toOne("coleccion_rel"));
    actualizar(obra->toOne("autor_rel"));
}

} // namespace

QVariant KRMOperacionDetMO::value(const QString& key) const {
    if (key == u"importe") return importe();
    if (key == u"obraSetter") return Object::value("obra_rel");
    const QString atributo = atributoDeSetter(key);
    if (!atributo.isEmpty()) return Object::value(atributo);
    return Object::value(key);
}

// Only the setter keys start the refresh: writing `cantidad`, `precio`, `descuento` or `obra_rel`
// under its own name goes straight to the base class and marks no related record.
void KRMOperacionDetMO::setValue(const QString& key, const QVariant& value) {
    if (key == u"obraSetter") {
        // A value that holds no such object casts to null, which unlinks the artwork.
        setObraSetter(qobject_cast<kit::data::Object*>(value.value<QObject*>()));
        return;
    }
    const QString atributo = atributoDeSetter(key);
    if (!atributo.isEmpty()) {
        asignarValorYActualizar(atributo, value);
        return;
    }
    Object::setValue(key, value);
}

KRMOperacionDetMO::KeyDependencies KRMOperacionDetMO::keyDependencies() const {
    KeyDependencies dependencias = Object::keyDependencies();
    dependencias["importe"] << QStringLiteral("cantidad") << QStringLiteral("descuento")
                            << QStringLiteral("precio");
    dependencias["cantidadSetter"] << QStringLiteral("cantidad");
    dependencias["precioSetter"] << QStringLiteral("precio");
    dependencias["descuentoSetter"] << QStringLiteral("descuento");
    dependencias["obraSetter"] << QStringLiteral("obra_rel");
    return dependencias;
}

kit::data::Decimal KRMOperacionDetMO::importeExacto() const {
    // Absent values read as 0.
    const auto valor = [this](const char* clave) { return KRMMoneda::decimal(Object::value(clave)); };
    // The discount is one amount for the whole line, not a percentage or a sum per copy: 3 copies
    // at 10.50 with a discount of 1.50 give 31.50 - 1.50 = 30.00.
    return KRMMoneda::redondear(valor("precio") * valor("cantidad") - valor("descuento"));
}

void KRMOperacionDetMO::asignarValorYActualizar(const QString& atributo, const QVariant& valor) {
    Object::setValue(atributo, valor);
    actualizarRelacionados();
    // The list is empty because the link did not change; the step looks up the line's artwork when
    // it runs.
    registrarActualizacion({});
}

void KRMOperacionDetMO::setObraSetter(kit::data::Object* obra) {
    // Read before the write, since afterwards the relation gives the new artwork and the one left
    // could no longer be marked.
    kit::data::Object* anterior = toOne("obra_rel");
    Object::setValue("obra_rel", QVariant::fromValue(obra));
    // The artwork left loses the line's copies and amount: its figures change as well.
    if (anterior != obra) actualizarObra(anterior);
    actualizarRelacionados();
    registrarActualizacion({anterior, obra});
}

void KRMOperacionDetMO::actualizarRelacionados() {
    actualizarObra(toOne("obra_rel"));
}

void KRMOperacionDetMO::registrarActualizacion(const kit::data::ObjectList& obras) {
    kit::data::Context* contexto = context();
    kit::undo::UndoManager* deshacer = contexto ? contexto->undoManager() : nullptr;
    if (!deshacer) return;
    // The target is the line, held weakly: a line that is gone refreshes nothing.
    QList<QPointer<kit::data::Object>> otras;
    for (kit::data::Object* obra : obras)
        if (obra) otras << obra;
    deshacer->registerUndo(this, [this, otras] {
        kit::data::ObjectList vivas;
        for (const QPointer<kit::data::Object>& obra : otras) {
            if (!obra) continue;
            vivas << obra.data();
            // The artwork linked at this moment is left to `actualizarRelacionados` below, which
            // would otherwise mark it a second time.
            if (obra != toOne("obra_rel")) actualizarObra(obra);
        }
        actualizarRelacionados();
        registrarActualizacion(vivas);
    });
}

qint64 KRMOperacionDetMO::sumaTruncada(const kit::data::Object& registro, const QString& formato,
                                       const QString& clave) {
    kit::data::Context* contexto = registro.context();
    if (!contexto) return 0;
    kit::data::FetchRequest pedido;
    pedido.entityName = QStringLiteral("Operacion_det");
    pedido.predicate = kit::data::Predicate::parse(
        formato, {QVariant::fromValue(const_cast<kit::data::Object*>(&registro))});
    kit::Error error;
    const kit::data::ObjectList lineas = contexto->fetch(pedido, &error);
    if (error.isSet()) return 0;
    qint64 total = 0;
    for (kit::data::Object* linea : lineas) {
        // One record of another type makes the whole result 0, not a partial sum.
        if (!dynamic_cast<KRMOperacionDetMO*>(linea)) return 0;
        const QVariant valor = linea->value(clave);
        // The fraction is dropped line by line, before adding: two lines of 10.60 give 20, not 21.
        // A line without a value adds nothing.
        if (valor.isValid()) total += qint64(valor.toDouble());
    }
    return total;
}
