/*
 * Checks the museum through its scene graph, without capturing frames: the sizes, places and
 * materials of the room and of what hangs, then the camera, the selection and the toolbar.
 * Artworks go in through the fixture and the artworks section's selection, and come out as nodes
 * under the back wall's anchor. Where the museum has not been shown, a test calls recargarObra
 * after selecting; once it is shown, the selection alone is enough. Expected numbers are in
 * centimetres, in the scene's own axes: y up, and z falling towards the back wall.
 */
#include "MuseoFixture.h"

#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMSeccionVCtr.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/scene/Scene.h"
#include "kit/scene/SceneView.h"

#include <QAction>
#include <QFile>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QtMath>

#include <optional>

using namespace museo_tests;
using kit::scene::Geometry;
using kit::scene::Node;

namespace {

const QString kCm = QStringLiteral("cm");

// Finds an action by its object name and also requires it to be on the museum's toolbar. A wrong
// name is recorded as a failure and null is returned.
QAction* accion(KRMMuseoVCtr* museo, const char* nombre) {
    auto* hallada = museo->view()->findChild<QAction*>(QString::fromLatin1(nombre));
    EXPECT_NE(hallada, nullptr) << nombre;
    EXPECT_TRUE(museo->toolbar()->actions().contains(hallada)) << nombre;
    return hallada;
}

// Width, height and length run along the node's own x, y and z, before any rotation. The ASSERTs
// leave only this helper; the calling test goes on.
void esperarCaja(const Node* nodo, double ancho, double alto, double largo) {
    ASSERT_NE(nodo, nullptr);
    ASSERT_TRUE(nodo->geometry());
    EXPECT_EQ(nodo->geometry()->kind, Geometry::Kind::Box);
    EXPECT_NEAR(nodo->geometry()->width, ancho, 1e-4);
    EXPECT_NEAR(nodo->geometry()->height, alto, 1e-4);
    EXPECT_NEAR(nodo->geometry()->length, largo, 1e-4);
    EXPECT_EQ(nodo->geometry()->chamferRadius, 0);
}

void esperarPunto(const QVector3D& punto, const QVector3D& esperado) {
    EXPECT_NEAR(punto.x(), esperado.x(), 1e-3);
    EXPECT_NEAR(punto.y(), esperado.y(), 1e-3);
    EXPECT_NEAR(punto.z(), esperado.z(), 1e-3);
}

// The node must have a geometry with a material; neither is checked here.
QColor colorDe(const Node* nodo) {
    return nodo->geometry()->firstMaterial()->diffuseColor;
}

// The first four values are the record as stored, with an empty QVariant for a missing one; p and
// q are the plane's expected width and height.
struct PlanoCase {
    const char* nombre;
    QVariant ancho, alto, anchoUnidad, altoUnidad;
    QSize foto;
    double p, q;
};

// The recorded sides, in centimetres, give an area, and the photo's proportions r share it out:
// width is the root of area times r, height the root of area over r. For 100 by 100 and r = 2 that
// is the root of 20000 and of 5000. A missing or non-positive number counts as 100 of its unit, so
// feet without a width give 3048 by 30.48, a square of 304.8. An unknown or missing unit makes the
// side 100 whatever its number: 50 "xx" by 70 cm is an area of 7000.
const PlanoCase kPlanos[] = {
    {"inches, the photo in the recorded proportions", 50, 40, "in", "in", {800, 640}, 127, 101.6},
    {"the area of the record, the proportions of the photo",
     100,
     100,
     "cm",
     "cm",
     {800, 400},
     141.4214,
     70.7107},
    {"no sizes in cm", {}, {}, "cm", "cm", {800, 400}, 141.4214, 70.7107},
    {"no sizes and no units", {}, {}, {}, {}, {800, 640}, 111.8034, 89.4427},
    {"a unit none of the four counts 100", 50, 70, "xx", "cm", {800, 800}, 83.6660, 83.6660},
    {"units are compared as they are written", 10, 100, "CM", "cm", {800, 800}, 100, 100},
    {"feet without a width", {}, 30.48, "ft", "cm", {800, 800}, 304.8, 304.8},
    {"metres", 1.2, 0.8, "m", "m", {600, 400}, 120, 80},
    {"a width of 0 counts as missing", 0, 50, "cm", "cm", {800, 800}, 70.7107, 70.7107},
    {"a negative height counts as missing", 50, -20, "cm", "cm", {800, 800}, 70.7107, 70.7107},
};

} // namespace

TEST_F(Museo, ThePlaneHasTheAreaOfTheRecordAndTheProportionsOfTheMidSizePhoto) {
    for (const PlanoCase& c : kPlanos) {
        SCOPED_TRACE(c.nombre);
        QImage foto(c.foto, QImage::Format_RGB32);
        foto.fill(Qt::darkCyan);
        seleccionar(nuevaObra(c.ancho, c.alto, c.anchoUnidad, c.altoUnidad, foto));
        // The museum is not on screen in this test, so the selection has to be picked up by hand.
        museo()->recargarObra();
        ASSERT_NE(plano(), nullptr);
        const Geometry& geometria = *plano()->geometry();
        EXPECT_EQ(geometria.kind, Geometry::Kind::Plane);
        EXPECT_NEAR(geometria.width, c.p, 1e-3);
        EXPECT_NEAR(geometria.height, c.q, 1e-3);
        EXPECT_EQ(paspartout(), nullptr);
    }
}

TEST_F(Museo, HangsTheMidSizePhotoOnTheMiddleOfTheBackWall) {
    KRMObraMO* obra =
        nuevaObra(50, 40, QStringLiteral("in"), QStringLiteral("in"), fotoAsimetrica({800, 640}));
    seleccionar(obra);
    museo()->recargarObra();
    ASSERT_NE(plano(), nullptr);
    esperarPunto(obraColgada()->position(), {0, 0, 0});
    // The passe-partout is 2 deep and centred at z = 1, so it ends at 2; the extra 0.1 keeps the
    // photo in front of it. In the world, the wall's centre at -405, the anchor's 6 and this 2.1
    // add up to -396.9.
    esperarPunto(plano()->position(), {0, 0, 2.1f});
    // 140 above the floor, 3.1 before the wall's face at z = -400, facing the room.
    esperarPunto(plano()->worldPosition(), {0, 140, -396.9f});
    // mapVector leaves the position out, so this tests the direction alone.
    esperarPunto(plano()->worldTransform().mapVector({0, 0, 1}), {0, 0, 1});

    const kit::scene::MaterialPtr material = plano()->geometry()->firstMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->diffuseImage.size(), QSize(800, 640)) << "the mid-size file, never the original";
    EXPECT_EQ(material->minificationFilter, kit::scene::FilterMode::Linear);
    EXPECT_EQ(material->magnificationFilter, kit::scene::FilterMode::Linear);
    EXPECT_EQ(material->mipFilter, kit::scene::FilterMode::Linear);
}

TEST_F(Museo, LeavesTheWallEmptyWhenThereIsNothingToHang) {
    const auto sinFoto = [this] { return nuevaObra(50, 50, kCm, kCm, QImage()); };
    const auto ilegible = [this] {
        // A good file is written first and then overwritten, so that the file exists and only its
        // content is wrong.
        KRMObraMO* obra = nuevaObra(50, 50, kCm, kCm, fotoAsimetrica({80, 60}));
        QFile archivo(obra->fotoNormalRuta());
        EXPECT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        archivo.write("not a picture");
        return obra;
    };
    // A width beyond what a single-precision number holds gives no finite plane.
    const auto sinMedida = [this] { return nuevaObra(1e39, 50, kCm, kCm, fotoAsimetrica({80, 60})); };
    // Functions rather than artworks, so that each one is made in its turn, after a good artwork
    // has been hung.
    const std::pair<const char*, std::function<KRMObraMO*()>> casos[] = {
        {"nothing selected", [] { return nullptr; }},
        {"no photo file", sinFoto},
        {"an unreadable photo file", ilegible},
        {"a size too large for a plane", sinMedida},
    };
    for (const auto& [nombre, hacer] : casos) {
        SCOPED_TRACE(nombre);
        // Something hangs first; otherwise an empty wall would not show that the old artwork was
        // taken down.
        seleccionar(nuevaObra(50, 50, kCm, kCm, fotoAsimetrica({80, 60})));
        museo()->recargarObra();
        ASSERT_NE(obraColgada(), nullptr);
        KRMObraMO* obra = hacer();
        obras()->setSelectedObjects(obra ? kit::data::ObjectList{obra} : kit::data::ObjectList{});
        museo()->recargarObra();
        EXPECT_TRUE(anclaFondo()->childNodes().isEmpty());
    }
}

TEST_F(Museo, TheFrameSwitchFramesThePhotoAtOnce) {
    seleccionar(nuevaObra(100, 100, kCm, kCm, fotoAsimetrica({800, 400})));
    museo()->recargarObra();
    QAction* marco = accion(museo(), "marcoAct");
    EXPECT_FALSE(marco->isChecked());
    // No reload follows: the switch itself has to rebuild what hangs.
    marco->trigger();
    EXPECT_TRUE(museo()->usaMarco());

    const double p = plano()->geometry()->width;
    const double q = plano()->geometry()->height;
    Node* pp = paspartout();
    // The passe-partout reaches 9.5 beyond the photo on each side, and the bars cover from 8 to
    // 10, so they overlap its rim by 1.5 and leave no gap.
    esperarCaja(pp, p + 19, q + 19, 2);
    esperarPunto(pp->position(), {0, 0, 1});
    EXPECT_EQ(colorDe(pp), QColor::fromHsvF(0, 0, 0.9f));
    struct Barra {
        double ancho, alto;
        QVector3D posicion;
    };
    // A bar 2 wide centred 9 outside the photo ends 10 outside it. For q = 70.71 the top bar is
    // centred at 44.36 and ends at 45.36, which makes the whole 90.71 high. Places are relative to
    // the passe-partout, itself at z = 1, so the bars run from 1 to 5 before the anchor and stand
    // out past the photo at 2.1.
    const Barra barras[] = {
        {p + 20, 2, {0, float(q / 2 + 9), 2}},
        {p + 20, 2, {0, float(-q / 2 - 9), 2}},
        {2, q + 20, {float(-p / 2 - 9), 0, 2}},
        {2, q + 20, {float(p / 2 + 9), 0, 2}},
    };
    ASSERT_EQ(pp->childNodes().size(), 4);
    QRectF exterior;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Node* barra = pp->childNodes().at(i).get();
        esperarCaja(barra, barras[i].ancho, barras[i].alto, 4);
        esperarPunto(barra->position(), barras[i].posicion);
        EXPECT_EQ(colorDe(barra), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
        // The union of the four bars gives the outer size of the frame, apart from the check of
        // each bar.
        exterior |= QRectF(barra->position().x() - barras[i].ancho / 2,
                           barra->position().y() - barras[i].alto / 2, barras[i].ancho, barras[i].alto);
    }
    EXPECT_NEAR(exterior.width(), p + 20, 1e-3);
    EXPECT_NEAR(exterior.height(), q + 20, 1e-3);

    // Switched off from code, the toolbar item has to follow, and the photo has to stay.
    museo()->setUsaMarco(false);
    EXPECT_FALSE(marco->isChecked());
    EXPECT_EQ(paspartout(), nullptr);
    EXPECT_NE(plano(), nullptr);
}

TEST_F(Museo, TheRoomIsBuiltOnceWithSharedMaterials) {
    kit::scene::Scene* escena = museo()->vistaMuseo->scene();
    ASSERT_NE(escena, nullptr);
    EXPECT_EQ(escena->background(), QColor(Qt::white));
    const QList<kit::scene::NodePtr>& nodos = escena->rootNode()->childNodes();
    // Three walls, ceiling, floor, camera and two lights. The checks below and the fixture's
    // search for the anchor go by this order.
    ASSERT_EQ(nodos.size(), 8);

    struct ParedCase {
        const char* nombre;
        double ancho, alto;
        QVector3D posicion;
        float grados;
    };
    // The walls are 10 thick, so a centre at -405 puts the back wall's face at -400. It is 420
    // wide to close the corners behind the side walls, whose outer faces are at x = -210 and 210.
    const ParedCase paredes[] = {
        {"back", 420, 280, {0, 140, -405}, 0},
        {"left", 400, 280, {-205, 140, -200}, 90},
        {"right", 400, 280, {205, 140, -200}, -90},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(paredes[i].nombre);
        const Node* pared = nodos.at(i).get();
        esperarCaja(pared, paredes[i].ancho, paredes[i].alto, 10);
        esperarPunto(pared->position(), paredes[i].posicion);
        // The node's angles are in radians, the table's in degrees.
        esperarPunto(pared->eulerAngles(), {0, float(qDegreesToRadians(paredes[i].grados)), 0});
        EXPECT_EQ(colorDe(pared), QColor(Qt::white));
        // Compares the material objects themselves, not their colours: the walls share one.
        EXPECT_EQ(pared->geometry()->firstMaterial(), nodos.at(0)->geometry()->firstMaterial());
        ASSERT_EQ(pared->childNodes().size(), 2);
        const Node* zocalo = pared->childNodes().at(0).get();
        esperarCaja(zocalo, paredes[i].ancho, 10, 2);
        // The wall reaches from -140 to 140 in its own y, so a skirting board 10 high at -135
        // stands on the floor. With a depth of 2 at z = 6 it starts right at the wall's face,
        // which is at 5.
        esperarPunto(zocalo->position(), {0, -135, 6});
        EXPECT_EQ(colorDe(zocalo), QColor::fromRgbF(0.6f, 0.4f, 0.2f));
        EXPECT_EQ(zocalo->geometry()->firstMaterial(),
                  nodos.at(0)->childNodes().at(0)->geometry()->firstMaterial());
        const Node* ancla = pared->childNodes().at(1).get();
        EXPECT_EQ(ancla->name(), "Obras");
        EXPECT_FALSE(ancla->geometry());
        esperarPunto(ancla->position(), {0, 0, 6});
    }
    // The side walls' faces stand at x = -200 and 200, their anchors 1 before them.
    esperarPunto(nodos.at(1)->childNodes().at(1)->worldPosition(), {-199, 140, -200});
    esperarPunto(nodos.at(2)->childNodes().at(1)->worldPosition(), {199, 140, -200});

    const Node* techo = nodos.at(3).get();
    // Centred at 285 and 10 thick, its underside is at 280, level with the top of the walls.
    esperarCaja(techo, 420, 10, 400);
    esperarPunto(techo->position(), {0, 285, -200});
    EXPECT_EQ(techo->geometry()->firstMaterial(), nullptr);

    const Node* piso = nodos.at(4).get();
    ASSERT_TRUE(piso->geometry());
    EXPECT_EQ(piso->geometry()->kind, Geometry::Kind::Plane);
    EXPECT_EQ(piso->geometry()->width, 400);
    EXPECT_EQ(piso->geometry()->height, 400);
    esperarPunto(piso->position(), {0, 0, -200});
    // A plane faces along its own z, so the floor must be turned to face up.
    esperarPunto(piso->worldTransform().mapVector({0, 0, 1}), {0, 1, 0});
    const kit::scene::MaterialPtr parquet = piso->geometry()->firstMaterial();
    ASSERT_NE(parquet, nullptr);
    EXPECT_FALSE(parquet->diffuseImage.isNull());
    EXPECT_EQ(parquet->mipFilter, kit::scene::FilterMode::Linear);

    const Node* camara = nodos.at(5).get();
    EXPECT_EQ(camara->name(), "Camara");
    EXPECT_EQ(museo()->vistaMuseo->pointOfView(), camara);
    esperarPunto(camara->position(), {0, 140, -100});
    ASSERT_TRUE(camara->camera());
    EXPECT_EQ(camara->camera()->fieldOfView, 60);
    EXPECT_TRUE(camara->camera()->automaticallyAdjustsZRange);
    ASSERT_TRUE(camara->lookAt());
    // The camera aims at the wall's node, so its target is the wall's centre at z = -405, not the
    // face.
    EXPECT_EQ(camara->lookAt()->target.lock(), nodos.at(0));
    EXPECT_TRUE(museo()->vistaMuseo->allowsCameraControl());
    EXPECT_EQ(museo()->vistaMuseo->antialiasingSamples(), 16);

    const Node* ambiente = nodos.at(6).get();
    ASSERT_TRUE(ambiente->light());
    EXPECT_EQ(ambiente->light()->type, kit::scene::Light::Type::Ambient);
    EXPECT_EQ(ambiente->light()->color, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
    const Node* omni = nodos.at(7).get();
    ASSERT_TRUE(omni->light());
    EXPECT_EQ(omni->light()->type, kit::scene::Light::Type::Omni);
    EXPECT_EQ(omni->light()->color, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    esperarPunto(omni->position(), {0, 140, -200});

    seleccionar(nuevaObra(50, 50, kCm, kCm, fotoAsimetrica({80, 60})));
    museo()->recargarObra();
    museo()->setUsaMarco(true);
    // Hanging and framing work under the wall's anchor, so the scene stays the same object and its
    // root gains no children.
    EXPECT_EQ(museo()->vistaMuseo->scene(), escena);
    EXPECT_EQ(escena->rootNode()->childNodes().size(), 8);
}

TEST_F(Museo, ZoomStepsMoveTheCameraAndSetTheFlags) {
    struct ZoomCase {
        const char* pasos;
        float z;
        bool mas, menos;
    };
    // A plus takes 100 off z and a minus adds 100. At -300 and nearer the first flag goes off; at
    // 0 and farther the second does. The row "++--" also shows that a flag comes back once the
    // camera leaves the limit.
    const ZoomCase casos[] = {
        {"", -100, true, true},   {"+", -200, true, true},    {"++", -300, false, true},
        {"-", 0, true, false},    {"+-", -100, true, true},   {"+++", -400, false, true},
        {"--", 100, true, false}, {"++--", -100, true, true},
    };
    KRMMuseoVCtr* m = museo();
    Node* camara = m->vistaMuseo->pointOfView();
    QAction* mas = accion(m, "zoomMasAct");
    QAction* menos = accion(m, "zoomMenosAct");
    for (const ZoomCase& c : casos) {
        SCOPED_TRACE(c.pasos);
        // Place and flags carry over from row to row: after "++" the first flag would still be
        // off.
        camara->setPosition({0, 140, -100});
        m->setPuedeCamaraMas(true);
        m->setPuedeCamaraMenos(true);
        // The actions themselves do not look at the flags.
        for (const char* paso = c.pasos; *paso; ++paso)
            *paso == '+' ? m->zoomMas() : m->zoomMenos();
        esperarPunto(camara->position(), {0, 140, c.z});
        EXPECT_EQ(m->puedeCamaraMas(), c.mas);
        EXPECT_EQ(m->puedeCamaraMenos(), c.menos);
        EXPECT_EQ(mas->isEnabled(), c.mas);
        EXPECT_EQ(menos->isEnabled(), c.menos);
    }
    // The toolbar items step the same camera.
    camara->setPosition({0, 140, -100});
    mas->trigger();
    esperarPunto(camara->position(), {0, 140, -200});
    menos->trigger();
    esperarPunto(camara->position(), {0, 140, -100});
}

TEST_F(Museo, AStepNeverBringsTheCameraOntoThePointItLooksAt) {
    KRMMuseoVCtr* m = museo();
    Node* camara = m->vistaMuseo->pointOfView();
    // Where a drag may leave it: exactly one step before the back wall's centre.
    camara->setPosition({0, 140, -305});
    m->zoomMas();
    const double lejos = (camara->worldPosition() - *camara->lookAtPoint()).length();
    EXPECT_GE(lejos, m->vistaMuseo->cameraControl().minimumDistance() - 1e-3);
    EXPECT_LT(camara->position().z(), -305);
}

TEST_F(Museo, TheDragAndTheWheelMoveTheCameraTheStepsMove) {
    KRMMuseoVCtr* m = museo();
    QWidget* vista = m->vistaMuseo;
    // Gives the view a known size, so that the points used below lie within it.
    vista->resize(640, 480);
    Node* camara = m->vistaMuseo->pointOfView();
    const QVector3D centro = *camara->lookAtPoint();
    const double antes = (camara->worldPosition() - centro).length();

    QTest::mousePress(vista, Qt::LeftButton, {}, {300, 200});
    QTest::mouseMove(vista, {360, 200});
    QTest::mouseRelease(vista, Qt::LeftButton, {}, {360, 200});
    EXPECT_NE(camara->position().x(), 0) << "the drag orbits";
    // An orbit turns around the target, so the distance to it must not change.
    EXPECT_NEAR((camara->worldPosition() - centro).length(), antes, 1e-2);

    // An angle delta of 120 is one notch of an ordinary wheel, turned away from the user.
    QWheelEvent rueda({320, 240}, vista->mapToGlobal(QPointF(320, 240)), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(vista, &rueda);
    EXPECT_LT((camara->worldPosition() - centro).length(), antes - 1);

    const float z = camara->position().z();
    m->zoomMas();
    // The step starts from where the drag and the wheel left the camera, not from a stored place.
    EXPECT_NEAR(camara->position().z(), z - 100, 1e-3);
}

TEST_F(Museo, FollowsTheSelectionWhileShownAndCatchesUpWhenShownAgain) {
    // Both records have the same area and differ only in proportions, 2 and 0.5, so the plane's
    // ratio tells which one hangs.
    KRMObraMO* ancha = nuevaObra(100, 100, kCm, kCm, fotoAsimetrica({800, 400}));
    KRMObraMO* alta = nuevaObra(100, 100, kCm, kCm, fotoAsimetrica({400, 800}));
    obras()->setSelectedObjects({});
    mostrarMuseo();
    EXPECT_TRUE(anclaFondo()->childNodes().isEmpty());

    const auto ancho = [this] {
        return plano() ? plano()->geometry()->width / plano()->geometry()->height : 0;
    };
    seleccionar(ancha);
    EXPECT_NEAR(ancho(), 2, 1e-3) << "a selection hangs without any action in the museum";
    seleccionar(alta);
    EXPECT_NEAR(ancho(), 0.5, 1e-3);

    obras()->setSelectedObjects({alta, ancha});
    // The controller decides the order of its selection, so the expected artwork is read from it
    // and not from the list passed in.
    EXPECT_NEAR(ancho(), obras()->selectedObjects().first() == ancha ? 2 : 0.5, 1e-3) << "the first selected";

    seleccionar(alta);
    mostrarObras();
    seleccionar(ancha);
    EXPECT_NEAR(ancho(), 0.5, 1e-3) << "hidden, the museum waits";
    mostrarMuseo();
    EXPECT_NEAR(ancho(), 2, 1e-3) << "shown again, it catches up";

    // A new photo of the selected artwork hangs at once.
    fotoAsimetrica({300, 900}).save(ancha->fotoNormalRuta(), "JPG");
    ancha->setVersionImagen(ancha->versionImagen() + 1);
    EXPECT_NEAR(plano()->geometry()->height / plano()->geometry()->width, 3, 1e-3);

    obras()->setSelectedObjects({});
    EXPECT_TRUE(anclaFondo()->childNodes().isEmpty());
}

TEST_F(Museo, NextAndPreviousStepTheWorksWithoutWrapping) {
    for (int i = 0; i < 3; ++i)
        nuevaObra(100, 100, kCm, kCm, fotoAsimetrica({800, 400}));
    // Brings the new artworks into the arranged list, whose indexes the next and previous steps
    // use.
    obras()->rearrangeObjects();
    const kit::data::ObjectList todas = obras()->arrangedObjects();
    ASSERT_EQ(todas.size(), 3);
    mostrarMuseo();
    QAction* siguiente = accion(museo(), "siguienteAct");
    QAction* anterior = accion(museo(), "anteriorAct");

    // From the middle of three, one step reaches the last index, 2, and another stays there; two
    // steps back reach 0, and a third stays.
    obras()->setSelectionIndex(1);
    siguiente->trigger();
    EXPECT_EQ(obras()->selectionIndex(), 2);
    siguiente->trigger();
    EXPECT_EQ(obras()->selectionIndex(), 2);
    anterior->trigger();
    anterior->trigger();
    EXPECT_EQ(obras()->selectionIndex(), 0);
    anterior->trigger();
    EXPECT_EQ(obras()->selectionIndex(), 0);
    EXPECT_NE(plano(), nullptr);
}

TEST_F(Museo, LeavingShowsTheArtworksAndComingBackKeepsTheCamera) {
    mostrarMuseo();
    KRMMuseoVCtr* m = museo();
    m->zoomMas();
    m->setUsaMarco(true);
    accion(m, "salirAct")->trigger();
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    auto* pila = consola->window()->findChild<QStackedWidget*>("pila");
    EXPECT_EQ(pila->currentWidget(), consola->obrasVCtr()->view());

    consola->mostrarMuseo();
    // The console hands back the same controller, which is why the camera's place and the frame
    // switch outlast the visit to the artworks.
    EXPECT_EQ(consola->museoVCtr(), m);
    EXPECT_EQ(pila->currentWidget(), m->view());
    esperarPunto(m->vistaMuseo->pointOfView()->position(), {0, 140, -200});
    EXPECT_TRUE(m->usaMarco());
}
