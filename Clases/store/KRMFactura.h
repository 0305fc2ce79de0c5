#pragma once

#include "kit/data/Decimal.h"
#include "kit/data/Object.h"

class KRMOperacionEncMO;
namespace kit::data {
class Context;
}

// The rules of a sale document: its stored totals, its number and the payment of its balance. Each
// changes the records through their context, which registers the undo steps.
namespace KRMFactura {

// Stores the net amount, the automatic discount, each tax line's amount and the tax and payment
// totals, every one to the currency's minor unit, and each only when it changed, so that a current
// document gets no change and no undo step. The tax lines go in the order of `listados` (the tax
// lines as the section lists them), the document's others after them. Nothing while undoing or
// redoing: those put back the totals stored with each edit.
void recalcular(KRMOperacionEncMO& factura, const kit::data::ObjectList& listados = {});
// A tax line's amount: its fixed amount plus its rate times its document's sub-total, in exact
// decimals, to the minor unit (halves away from zero); without a document, the fixed amount.
kit::data::Decimal importeImpuesto(const kit::data::Object& impuesto);
// One above the largest number among `documentos`.
qint64 siguienteNumero(const kit::data::ObjectList& documentos);
// When another of `documentos` already has `numero`, which the document holds, the document takes
// the next free number instead.
void validarNumeroFactura(KRMOperacionEncMO& factura, qint64 numero, const kit::data::ObjectList& documentos);
// A payment of the balance, made in `contexto` and the document's, named "Pay" for undo; none when
// nothing is owed to the minor unit.
kit::data::Object* pagar(KRMOperacionEncMO& factura, kit::data::Context& contexto);

} // namespace KRMFactura
