#include "VCtr/MatrizDeVentas.h"

#include "kit/data/Predicate.h"
#include "kit/data/SortDescriptor.h"

void MatrizDeVentas::filtrarPorFechas(const QDateTime& desde, const QDateTime& hasta) {
    rango_ = {desde, hasta};
    setFilterPredicate(
        kit::data::Predicate::parse(QStringLiteral("fecha>=%@ and fecha<=%@"), {desde, hasta}));
}

kit::data::ObjectList MatrizDeVentas::arrangeObjects(const kit::data::ObjectList& objetos) const {
    if (filterPredicate().isNull() || !rango_.first.isValid())
        return ArrayController::arrangeObjects(objetos);
    const qint64 desde = rango_.first.toMSecsSinceEpoch(), hasta = rango_.second.toMSecsSinceEpoch();
    kit::data::ObjectList arreglados;
    for (kit::data::Object* objeto : objetos) {
        // Documents without a date do not pass.
        const QVariant fecha = objeto->value(QStringLiteral("fecha"));
        if (fecha.typeId() != QMetaType::QDateTime) continue;
        const qint64 cuando = fecha.toDateTime().toMSecsSinceEpoch();
        if (cuando >= desde && cuando <= hasta) arreglados.append(objeto);
    }
    kit::data::sortStable(arreglados, sortDescriptors());
    return arreglados;
}

std::pair<QDateTime, QDateTime> MatrizDeVentas::rangoAplicado() const {
    return filterPredicate().isNull() ? std::pair<QDateTime, QDateTime>() : rango_;
}
