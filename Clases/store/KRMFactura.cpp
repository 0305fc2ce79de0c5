#include "store/KRMFactura.h"

#include "format/KRMMoneda.h"
#include "store/KRMOperacionEncMO.h"

#include "kit/data/Context.h"
#include "kit/data/Numbers.h"
#include "kit/undo/UndoManager.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>

namespace {

using kit::data::Decimal;
using kit::data::Object;
using kit::data::ObjectList;

// Only a value equal to true counts.
bool esVerdadero(const QVariant& valor) {
    return kit::isNumber(valor) && kit::doubleValue(valor) == 1;
}

// Writes `valor` only when it differs from what is stored (an absent or not-a-number value always
// differs).
void escribir(Object* registro, const char* clave, const Decimal& valor) {
    const double nuevo = valor.toDouble();
    const QVariant actual = registro->value(QLatin1String(clave));
    if (kit::isNumber(actual) && kit::doubleValue(actual) == nuevo) return;
    registro->setValue(QLatin1String(clave), nuevo);
}

// The sum of `clave` over the records of a to-many relationship, to the minor unit.
Decimal suma(const Object& registro, const char* relacion, const char* clave) {
    Decimal total;
    for (Object* parte : registro.toMany(QLatin1String(relacion)))
        total = total + KRMMoneda::decimal(parte->value(QLatin1String(clave)));
    return KRMMoneda::redondear(total);
}

std::optional<qint64> numeroDe(const Object* documento) {
    const QVariant numero = documento->value(QStringLiteral("numero_comprobante"));
    if (!kit::isNumber(numero)) return std::nullopt;
    return qint64(kit::doubleValue(numero));
}

} // namespace

namespace KRMFactura {

void recalcular(KRMOperacionEncMO& factura, const ObjectList& listados) {
    kit::data::Context* contexto = factura.context();
    kit::undo::UndoManager* deshacer = contexto ? contexto->undoManager() : nullptr;
    if (deshacer && (deshacer->isUndoing() || deshacer->isRedoing())) return;

    // 1. Net amount.
    const Decimal neto = suma(factura, "operacion_det_rel", "importe");
    escribir(&factura, "neto", neto);

    // 2. Automatic discount, a fraction of the net amount.
    if (esVerdadero(factura.value(QStringLiteral("descuentoAutomatico"))))
        escribir(&factura, "descuento",
                 KRMMoneda::redondear(
                     KRMMoneda::decimal(factura.value(QStringLiteral("descuentoPorcentaje"))) * neto));

    // 3. Each tax line. The list may still show the lines of the document selected before while it
    // follows a new selection: only the document's own are taken.
    ObjectList impuestos;
    const ObjectList propios = factura.toMany(QStringLiteral("impuestos_rel"));
    for (Object* impuesto : listados)
        if (propios.contains(impuesto)) impuestos.append(impuesto);
    for (Object* impuesto : propios)
        if (!impuestos.contains(impuesto)) impuestos.append(impuesto);
    for (Object* impuesto : impuestos)
        escribir(impuesto, "importe", importeImpuesto(*impuesto));

    // 4. and 5. The tax and payment totals.
    escribir(&factura, "total_impuestos", suma(factura, "impuestos_rel", "importe"));
    escribir(&factura, "total_pagos", suma(factura, "pagos_rel", "importe"));
}

Decimal importeImpuesto(const Object& impuesto) {
    const auto* documento =
        dynamic_cast<const KRMOperacionEncMO*>(impuesto.toOne(QStringLiteral("operacion_enc_rel")));
    const Decimal subTotal = documento ? documento->subTotalExacto() : Decimal();
    return KRMMoneda::redondear(KRMMoneda::decimal(impuesto.value(QStringLiteral("importeFijo"))) +
                                KRMMoneda::decimal(impuesto.value(QStringLiteral("tasa"))) * subTotal);
}

qint64 siguienteNumero(const ObjectList& documentos) {
    qint64 mayor = 0;
    for (const Object* documento : documentos)
        mayor = std::max(mayor, numeroDe(documento).value_or(0));
    return mayor + 1;
}

void validarNumeroFactura(KRMOperacionEncMO& factura, qint64 numero, const ObjectList& documentos) {
    // The document holds the number already: a second one means another has it.
    const auto conElNumero =
        std::count_if(documentos.begin(), documentos.end(),
                      [numero](const Object* documento) { return numeroDe(documento) == numero; });
    if (conElNumero >= 2) factura.setValue(QStringLiteral("numero_comprobante"), siguienteNumero(documentos));
}

Object* pagar(KRMOperacionEncMO& factura, kit::data::Context& contexto) {
    const Decimal saldo = factura.saldo();
    if (saldo.isZero()) return nullptr;
    Object* pago = contexto.insertNewObject(QStringLiteral("Pagos"));
    pago->setValue(QStringLiteral("importe"), QVariant::fromValue(saldo));
    pago->setToOne(QStringLiteral("operacion_enc_rel"), &factura);
    if (kit::undo::UndoManager* deshacer = contexto.undoManager())
        deshacer->setActionName(QCoreApplication::translate("KRMFactura", "Pay"));
    return pago;
}

} // namespace KRMFactura
