#include "kit/data/Context.h"

#include <QTest>

namespace eventos_tests {

template <class S> KRMContactoMO* Eventos<S>::contacto(const QString& nombre, const QString& apellido) {
    auto* c = dynamic_cast<KRMContactoMO*>(app.context().insertNewObject(QStringLiteral("Contactos")));
    c->setValue(QStringLiteral("nombre"), nombre);
    if (!apellido.isEmpty()) c->setValue(QStringLiteral("apellido"), apellido);
    return c;
}

template <class S> KRMObraMO* Eventos<S>::obra(const QString& nombre, KRMContactoMO* autor) {
    auto* o = dynamic_cast<KRMObraMO*>(app.context().insertNewObject(QStringLiteral("Obras")));
    o->setValue(QStringLiteral("nombre"), nombre);
    if (autor) o->setToOne(QStringLiteral("autor_rel"), autor);
    return o;
}

template <class S> void Eventos<S>::ponerYo(std::optional<bool> esArtista) {
    kit::data::ObjectList configuraciones = app.context().objects(QStringLiteral("Configuracion"));
    ASSERT_FALSE(configuraciones.isEmpty());
    kit::data::Object* configuracion = configuraciones.first();
    if (!yoGuardado) yoGuardado = configuracion->toOne(QStringLiteral("soy_yo_rel"));
    ASSERT_NE(yoGuardado, nullptr);
    configuracion->setToOne(QStringLiteral("soy_yo_rel"), esArtista ? yoGuardado : nullptr);
    if (esArtista) yoGuardado->setValue(QStringLiteral("artista"), *esArtista);
}

} // namespace eventos_tests
