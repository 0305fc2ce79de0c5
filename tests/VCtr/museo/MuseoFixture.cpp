/*
 * Drives the started program for the museum tests: it makes artworks with photo files on disk,
 * selects them in the artworks section's controller and digs what hangs out of the museum's scene.
 * The lookups form a chain, from the back wall's anchor to the hung artwork to its plane or
 * passe-partout, and a missing link comes out as null. A test that has not shown the museum
 * reloads it after selecting.
 */
#include "MuseoFixture.h"

#include "shell/KRMConsolaWCtr.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/data/Context.h"
#include "kit/scene/Scene.h"
#include "kit/scene/SceneView.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace museo_tests {

void Museo::SetUp() {
    app.launchAndSeed();
    app.endEvent();
}

KRMMuseoVCtr* Museo::museo() {
    KRMMuseoVCtr* museo = app.delegado().consolaWCtr()->museoVCtr();
    museo->view();
    return museo;
}

// The works of the artworks section, showing every artwork.
kit::controllers::ArrayController* Museo::obras() {
    KRMObrasVCtr* seccion = app.delegado().consolaWCtr()->obrasVCtr();
    seccion->view();
    // Switched only from another mode, so that repeated calls between a selection and a check
    // leave the section as it is.
    if (seccion->modoNavegador() != QStringLiteral("Todas")) seccion->mostrarTodas();
    return seccion->matrizObras;
}

KRMObraMO* Museo::nuevaObra(const QVariant& ancho, const QVariant& alto, const QVariant& anchoUnidad,
                            const QVariant& altoUnidad, const QImage& foto) {
    auto* obra = dynamic_cast<KRMObraMO*>(app.context().insertNewObject(QStringLiteral("Obras")));
    EXPECT_NE(obra, nullptr);
    // EXPECT only records the failure, and ASSERT cannot be used in a function that returns a
    // value, so the null goes back to the caller.
    if (!obra) return nullptr;
    obra->setValue(QStringLiteral("ancho"), ancho);
    obra->setValue(QStringLiteral("alto"), alto);
    obra->setValue(QStringLiteral("anchoUnidad"), anchoUnidad);
    obra->setValue(QStringLiteral("altoUnidad"), altoUnidad);
    if (!foto.isNull()) {
        QDir().mkpath(QFileInfo(obra->fotoNormalRuta()).path());
        EXPECT_TRUE(foto.save(obra->fotoNormalRuta(), "JPG", 95));
        // For an 800 by 640 photo this is 1920 by 800 and green, so hanging the wrong file would
        // show in both size and colour.
        QImage original(foto.height() * 3, foto.width(), QImage::Format_RGB32);
        original.fill(Qt::green);
        EXPECT_TRUE(original.save(obra->fotoOriginalRuta(), "JPG", 95));
    }
    return obra;
}

void Museo::seleccionar(KRMObraMO* obra) {
    obras()->setSelectedObjects({obra});
}

void Museo::mostrarMuseo() {
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    consola->window()->show();
    consola->mostrarMuseo();
}

void Museo::mostrarObras() {
    app.delegado().consolaWCtr()->mostrarObras();
}

kit::scene::Node* Museo::anclaFondo() {
    kit::scene::Scene* escena = museo()->vistaMuseo->scene();
    // The three walls each have an anchor of this name, so the search starts from the root's first
    // child, the back wall.
    return escena ? escena->rootNode()->childNodes().at(0)->childNodeWithName(QStringLiteral("Obras"), false)
                  : nullptr;
}

kit::scene::Node* Museo::obraColgada() {
    kit::scene::Node* ancla = anclaFondo();
    return ancla ? ancla->childNodeWithName(QStringLiteral("Obra"), false) : nullptr;
}

kit::scene::Node* Museo::plano() {
    kit::scene::Node* obra = obraColgada();
    return obra && !obra->childNodes().isEmpty() ? obra->childNodes().at(0).get() : nullptr;
}

kit::scene::Node* Museo::paspartout() {
    kit::scene::Node* obra = obraColgada();
    // The plane is the first child; a second one is there only while the frame is on.
    return obra && obra->childNodes().size() > 1 ? obra->childNodes().at(1).get() : nullptr;
}

QImage fotoAsimetrica(const QSize& tamano) {
    QImage foto(tamano, QImage::Format_RGB32);
    foto.fill(QColor(0, 90, 255));
    QPainter pintor(&foto);
    // At 800 by 600 the red covers 200 by 150, and the letter is centred in the area from x 400 to
    // 800 and y 150 to 450.
    pintor.fillRect(QRect(0, 0, tamano.width() / 4, tamano.height() / 4), QColor(255, 0, 0));
    QFont letra = pintor.font();
    letra.setPixelSize(tamano.height() / 2);
    letra.setBold(true);
    pintor.setFont(letra);
    pintor.setPen(Qt::black);
    pintor.drawText(QRect(tamano.width() / 2, tamano.height() / 4, tamano.width() / 2, tamano.height() / 2),
                    Qt::AlignCenter, QStringLiteral("F"));
    return foto;
}

} // namespace museo_tests
