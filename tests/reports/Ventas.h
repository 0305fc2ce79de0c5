#pragma once

#include "Informes.h"

#include "kit/controllers/ArrayController.h"

namespace reports_tests {

// Sale documents for the sales reports.
class Ventas : public Informes {
protected:
    // A document numbered `numero`, with only its date (the clock's) and number.
    kit::data::Object* documento(int numero);
    // A buyer with a first and last name.
    kit::data::Object* comprador(const char* nombre, const char* apellido);
    // A line of `documento`; without an artwork when `obra` is null.
    kit::data::Object* linea(kit::data::Object* documento, kit::data::Object* obra, double cantidad,
                             std::optional<double> precio, std::optional<double> descuento = std::nullopt);
    kit::data::Object* impuesto(kit::data::Object* documento, const char* tipo, double importe) {
        return miembro(documento, "Impuestos", "Tipo_impuesto", "tipo_impuesto_rel", tipo, importe);
    }
    kit::data::Object* pago(kit::data::Object* documento, const char* tipo, double importe) {
        return miembro(documento, "Pagos", "Tipo_pago", "tipo_pago_rel", tipo, importe);
    }
    // A controller of documents over these, in this order, the first `elegidos` selected.
    kit::controllers::ArrayController* documentos(const kit::data::ObjectList& registros, int elegidos = 0);

private:
    // A tax line or payment of `documento` of the type named `nombreTipo` (none when null).
    kit::data::Object* miembro(kit::data::Object* documento, const char* entidad, const char* entidadTipo,
                               const char* relacionTipo, const char* nombreTipo, double importe);
};

} // namespace reports_tests
