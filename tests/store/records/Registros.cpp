/*
 * Makes and links the records the tests need in the app's context, and logs the keys that a record
 * announces.
 */
#include "Registros.h"

#include "kit/data/Context.h"

namespace records_tests {

kit::data::Object* Registros::nuevo(const char* entidad) {
    return app.context().insertNewObject(QString::fromLatin1(entidad));
}

kit::data::Object* Registros::obra(kit::data::Object* autor, kit::data::Object* coleccion) {
    kit::data::Object* obra = nuevo("Obras");
    if (autor) obra->setToOne("autor_rel", autor);
    if (coleccion) obra->setToOne("coleccion_rel", coleccion);
    return obra;
}

// An argument left out is not written at all, so the attribute keeps what the new record came
// with, whereas a given 0 is written.
kit::data::Object* Registros::linea(kit::data::Object* obra, std::optional<double> precio,
                                    std::optional<double> cantidad, std::optional<double> descuento) {
    kit::data::Object* linea = nuevo("Operacion_det");
    if (obra) linea->setToOne("obra_rel", obra);
    if (precio) linea->setValue("precio", *precio);
    if (cantidad) linea->setValue("cantidad", *cantidad);
    if (descuento) linea->setValue("descuento", *descuento);
    return linea;
}

Anuncios::Anuncios(kit::data::Object* registro) {
    // The lambda keeps a pointer to this log, so the log must stay in place while the record can
    // announce. Repeated keys are kept for veces() to count.
    QObject::connect(registro, &kit::data::Object::valueChanged, [this](const QString& key) { keys << key; });
}

} // namespace records_tests
