/*
 * Derives a sale document's sub-total, total and balance on request from its stored amounts, each
 * figure built on the one before and rounded at its own step. The same figures are served by key,
 * with dependencies that carry a change in a line through to the balance.
 */
#include "store/KRMOperacionEncMO.h"
#include "format/KRMMoneda.h"
#include "kit/core/Clock.h"

QString KRMOperacionEncMO::entidad() const {
    return QStringLiteral("Sale");
}

QVariant KRMOperacionEncMO::value(const QString& key) const {
    if (key == u"sub_total") return sub_total();
    if (key == u"total") return total();
    if (key == u"saldo") return QVariant::fromValue(saldo());
    if (key == u"verificada") return verificada();
    return KRMRegistroMO::value(key);
}

KRMOperacionEncMO::KeyDependencies KRMOperacionEncMO::keyDependencies() const {
    KeyDependencies dependencias = Object::keyDependencies();
    // The lines' amounts too: the sales section stores their sum as the net amount, and a shown
    // total is read again as soon as a line changes.
    dependencias["sub_total"] << QStringLiteral("neto") << QStringLiteral("flete_costo")
                              << QStringLiteral("otros_cargos") << QStringLiteral("descuento")
                              << QStringLiteral("operacion_det_rel.importe");
    dependencias["total"] << QStringLiteral("sub_total") << QStringLiteral("total_impuestos");
    dependencias["saldo"] << QStringLiteral("total") << QStringLiteral("total_pagos");
    dependencias["verificada"] << QStringLiteral("destino_rel");
    return dependencias;
}

void KRMOperacionEncMO::awakeFromInsert() {
    // A new document starts with its due date at the moment of creation, like its date.
    setValue("fecha", kit::Clock::now());
    setValue("vencimiento", kit::Clock::now());
}

kit::data::Decimal KRMOperacionEncMO::subTotalExacto() const {
    // Absent amounts read as 0.
    const auto importe = [this](const char* clave) { return KRMMoneda::decimal(Object::value(clave)); };
    // Uses the stored `neto`, not the lines, so a changed line counts only once `neto` is stored
    // again. Net 100, freight 20, other charges 5 and discount 10 give 115.
    return KRMMoneda::redondear(importe("neto") + importe("flete_costo") + importe("otros_cargos") -
                                importe("descuento"));
}

kit::data::Decimal KRMOperacionEncMO::totalExacto() const {
    return KRMMoneda::redondear(subTotalExacto() + KRMMoneda::decimal(Object::value("total_impuestos")));
}

kit::data::Decimal KRMOperacionEncMO::saldo() const {
    // Continuing with a sub-total of 115, taxes of 24.15 make the total 139.15, and payments of
    // 100 leave 39.15. Payments above the total give a negative balance.
    return KRMMoneda::redondear(totalExacto() - KRMMoneda::decimal(Object::value("total_pagos")));
}

bool KRMOperacionEncMO::verificada() const {
    return toOne("destino_rel") != nullptr;
}
