/*
 * Answers two computed keys of a collection, the sales amount and the copies sold, by summing
 * document lines; other keys go to the base class.
 */
#include "store/KRMColeccionMO.h"

#include "store/KRMOperacionDetMO.h"

QString KRMColeccionMO::entidad() const {
    return QStringLiteral("Collection");
}

QVariant KRMColeccionMO::value(const QString& key) const {
    if (key == u"ventasImporte") return ventasImporte();
    if (key == u"obrasVendidas") return obrasVendidas();
    return KRMMO::value(key);
}

KRMColeccionMO::KeyDependencies KRMColeccionMO::keyDependencies() const {
    KeyDependencies dependencias = KRMMO::keyDependencies();
    // The totals come from other records, so they are tied to actualizador rather than to a field
    // they read.
    dependencias["ventasImporte"] << QStringLiteral("actualizador");
    dependencias["obrasVendidas"] << QStringLiteral("actualizador");
    return dependencias;
}

// Lines of 10.6 and 5.7 add up to 15, not 16.
qint64 KRMColeccionMO::ventasImporte() const {
    return KRMOperacionDetMO::sumaTruncada(*this, QStringLiteral("obra_rel.coleccion_rel == %@"),
                                           QStringLiteral("importe"));
}

qint64 KRMColeccionMO::obrasVendidas() const {
    return KRMOperacionDetMO::sumaTruncada(*this, QStringLiteral("obra_rel.coleccion_rel == %@"),
                                           QStringLiteral("cantidad"));
}
