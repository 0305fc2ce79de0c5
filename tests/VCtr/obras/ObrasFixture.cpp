/*
 * Sets up the seeded program for the artworks tests and supplies their records, files and drags.
 * The section is made at the first call to seccion() and shared from then on, so records inserted
 * earlier are already there when it opens. The helpers that make records insert them into the
 * program's own context and do not save, which leaves saving and ending the event to the test.
 */
#include "ObrasFixture.h"

#include "ImageFixtures.h"

#include "shell/KRMDelegado.h"
#include "store/KRMConfiguracionMO.h"

#include "kit/bind/GridView.h"
#include "kit/data/Context.h"

#include <QTest>
#include <QUrl>

namespace obras_tests {

void Obras::SetUp() {
    app.launchAndSeed();
    // Ends the seeding's event before the test makes its first change.
    app.endEvent();
}

void Obras::TearDown() {
    // The section was built on app's delegate, so it is destroyed while app is still running.
    obras.reset();
}

KRMObrasVCtr& Obras::seccion() {
    return obras ? *obras : hacerSeccion();
}

KRMObrasVCtr& Obras::hacerSeccion() {
    // Destroys the old section before the new one is built; assignment alone would have both alive
    // for a moment. References returned earlier become invalid.
    obras.reset();
    obras = std::make_unique<KRMObrasVCtr>(app.delegado());
    QWidget* vista = obras->view();
    vista->resize(1280, 800);
    vista->show();
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(vista));
    return *obras;
}

KRMObraMO* Obras::obra(const QString& nombre, KRMColeccionMO* coleccion, KRMContactoMO* autor) {
    auto* o = dynamic_cast<KRMObraMO*>(app.context().insertNewObject(QStringLiteral("Obras")));
    o->setValue(QStringLiteral("nombre"), nombre);
    if (coleccion) o->setToOne(QStringLiteral("coleccion_rel"), coleccion);
    if (autor) o->setToOne(QStringLiteral("autor_rel"), autor);
    return o;
}

KRMColeccionMO* Obras::coleccion(const QString& nombre) {
    auto* c = dynamic_cast<KRMColeccionMO*>(app.context().insertNewObject(QStringLiteral("Colecciones")));
    c->setValue(QStringLiteral("nombre"), nombre);
    return c;
}

kit::data::Object* Obras::disciplina(const QString& nombre) {
    kit::data::Object* d = app.context().insertNewObject(QStringLiteral("Disciplina"));
    d->setValue(QStringLiteral("nombre"), nombre);
    return d;
}

KRMContactoMO* Obras::artista(const QString& nombre, const QString& disciplinaPrimaria) {
    auto* c = dynamic_cast<KRMContactoMO*>(app.context().insertNewObject(QStringLiteral("Contactos")));
    c->setValue(QStringLiteral("nombre"), nombre);
    c->setValue(QStringLiteral("artista"), true);
    if (!disciplinaPrimaria.isEmpty())
        c->setToOne(QStringLiteral("disciplinaPrimaria_rel"), disciplina(disciplinaPrimaria));
    return c;
}

KRMContactoMO* Obras::yo() {
    return app.delegado().registroSoyYo();
}

void Obras::ponerYo(std::optional<bool> esArtista) {
    kit::data::ObjectList configuraciones = app.context().objects(QStringLiteral("Configuracion"));
    ASSERT_FALSE(configuraciones.isEmpty());
    kit::data::Object* configuracion = configuraciones.first();
    // Remembered before the link is cut, so ponerYo(std::nullopt) followed by ponerYo(true) can
    // put the same contact back.
    if (!yoGuardado) yoGuardado = configuracion->toOne(QStringLiteral("soy_yo_rel"));
    ASSERT_NE(yoGuardado, nullptr);
    configuracion->setToOne(QStringLiteral("soy_yo_rel"), esArtista ? yoGuardado : nullptr);
    // esArtista alone asks whether a value was given; *esArtista is the value.
    if (esArtista) yoGuardado->setValue(QStringLiteral("artista"), *esArtista);
    if (esArtista && *esArtista && !yoGuardado->toOne(QStringLiteral("disciplinaPrimaria_rel")))
        yoGuardado->setToOne(QStringLiteral("disciplinaPrimaria_rel"),
                             disciplina(QStringLiteral("Sculpture")));
}

QStringList Obras::titulosEnGrilla() {
    // Opens the section if the test has not done so yet.
    kit::bind::GridView* grilla = seccion().obrasCV;
    QStringList titulos;
    for (int i = 0; i < grilla->numberOfItems(); ++i)
        titulos << grilla->objectAt(i)->value(QStringLiteral("nombre")).toString();
    return titulos;
}

QString jpeg(const QString& nombre, const QSize& tamano) {
    // At the default 640 x 480, columns 0 to 319 are red and the rest blue, so a test can tell
    // left from right.
    const QImage imagen = image_fixtures::marked(
        tamano, QColor(0, 0, 255), QRect(0, 0, tamano.width() / 2, tamano.height()), QColor(255, 0, 0));
    return image_fixtures::saved(nombre, image_fixtures::encoded(imagen, "JPEG", 90));
}

std::unique_ptr<QMimeData> arrastre(const QStringList& rutas) {
    auto datos = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& ruta : rutas)
        urls << QUrl::fromLocalFile(ruta);
    datos->setUrls(urls);
    return datos;
}

} // namespace obras_tests
