/*
 * Builds the records of a sale for the report tests, creating each one through nuevo() and then
 * filling it attribute by attribute. A line, tax or payment is tied to its document from its own
 * side, by setting operacion_enc_rel, so the document has to exist first. What the caller leaves
 * out stays unset on the record.
 */
#include "Ventas.h"

#include "kit/data/Context.h"

namespace reports_tests {

kit::data::Object* Ventas::documento(int numero) {
    kit::data::Object* registro = nuevo("Operacion_enc");
    registro->setValue("numero_comprobante", numero);
    return registro;
}

kit::data::Object* Ventas::comprador(const char* nombre, const char* apellido) {
    kit::data::Object* contacto = nuevo("Contactos");
    contacto->setValue("nombre", QString::fromUtf8(nombre));
    contacto->setValue("apellido", QString::fromUtf8(apellido));
    return contacto;
}

kit::data::Object* Ventas::linea(kit::data::Object* documento, kit::data::Object* obra, double cantidad,
                                 std::optional<double> precio, std::optional<double> descuento) {
    kit::data::Object* registro = nuevo("Operacion_det");
    registro->setValue("cantidad", cantidad);
    // An absent price or discount leaves the attribute unset, whereas passing 0.0 stores a zero.
    if (precio) registro->setValue("precio", *precio);
    if (descuento) registro->setValue("descuento", *descuento);
    registro->setToOne("obra_rel", obra);
    registro->setToOne("operacion_enc_rel", documento);
    return registro;
}

kit::data::Object* Ventas::miembro(kit::data::Object* documento, const char* entidad, const char* entidadTipo,
                                   const char* relacionTipo, const char* nombreTipo, double importe) {
    kit::data::Object* registro = nuevo(entidad);
    registro->setValue("importe", importe);
    // A given type name creates a new type record on every call, so two payments of the same type
    // do not share one. With a null name, entidadTipo and relacionTipo go unused.
    if (nombreTipo) {
        kit::data::Object* tipo = nuevo(entidadTipo);
        tipo->setValue("nombre", QString::fromUtf8(nombreTipo));
        registro->setToOne(QString::fromLatin1(relacionTipo), tipo);
    }
    registro->setToOne("operacion_enc_rel", documento);
    return registro;
}

kit::controllers::ArrayController* Ventas::documentos(const kit::data::ObjectList& registros, int elegidos) {
    return matriz("Operacion_enc", registros, elegidos);
}

} // namespace reports_tests
