/*
 * Computes the amounts of a sale document on request and dates a new one. Each amount builds on
 * the one before, from sub-total to total to balance, and the key dependencies repeat that chain
 * so that a change in a stored amount reaches the balance.
 */
#include "store/KRMOperacionEncMO.h"
#include "kit/core/Clock.h"

QString KRMOperacionEncMO::entidad() const {
    return QStringLiteral("Sale");
}

QVariant KRMOperacionEncMO::value(const QString& key) const {
    if (key == u"sub_total") return sub_total();
    if (key == u"total") return total();
    if (key == u"saldo") return QVariant::fromValue(saldo());
    if (key == u"verificada") return verificada();
    // Through the direct base class, which answers the "entidad" key.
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
    setValue("fecha", kit::Clock::now());
    // A new document falls due at once, until another date is set.
    setValue("vencimiento", kit::Clock::now());
}

// A net of 100, freight of 10, other charges of 5 and a discount of 15 give 100.
double KRMOperacionEncMO::sub_total() const {
    // Absent amounts read as 0.
    return ((Object::value("neto").toDouble() + Object::value("flete_costo").toDouble()) +
            Object::value("otros_cargos").toDouble()) -
           Object::value("descuento").toDouble();
}

double KRMOperacionEncMO::total() const {
    return sub_total() + Object::value("total_impuestos").toDouble();
}

kit::data::Decimal KRMOperacionEncMO::saldo() const {
    // Subtracted as doubles, and only the result becomes a decimal. Payments of 120 against a
    // total of 100 give -20.
    return kit::data::Decimal::fromDouble(total() - Object::value("total_pagos").toDouble());
}

bool KRMOperacionEncMO::verificada() const {
    return toOne("destino_rel") != nullptr;
}
