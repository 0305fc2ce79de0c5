/*
 * Draws the museum in a real window and judges it by the colours in captured frames. A test waits
 * for a frame that meets a condition, finds the patches of blue, red, dark or grey pixels in it,
 * and compares their boxes and centres with where the photo and its frame should be. The fixture
 * hangs one artwork and shows the museum first, so the tests start from a view that is already
 * rendering.
 */
#include "MuseoFixture.h"

#include "shell/KRMConsolaWCtr.h"

#include "kit/scene/SceneView.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <Qt3DExtras/Qt3DWindow>

#include <functional>
#include <memory>

using namespace museo_tests;

namespace {

using Pixel = std::function<bool(QRgb)>;

// The limits are wide because lighting, filtering and JPEG shift the colours. Blue, red and dark
// still exclude one another: blue needs a blue channel above 150 where the other two need it below
// 90, and red needs a red channel above 150 where dark needs it below 70.
const Pixel kAzul = [](QRgb p) { return qBlue(p) > 150 && qRed(p) < 90 && qGreen(p) < 150; };
const Pixel kRojo = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90; };
const Pixel kOscuro = [](QRgb p) { return qRed(p) < 70 && qGreen(p) < 70 && qBlue(p) < 90; };
// The frame's bars: a mid grey, darker than the lit wall and the passe-partout.
const Pixel kGrisMarco = [](QRgb p) {
    return std::abs(qRed(p) - qGreen(p)) < 14 && std::abs(qGreen(p) - qBlue(p)) < 14 && qGreen(p) > 50 &&
           qGreen(p) < 190;
};

// With no matching pixel the box stays null, the centre stays at (0, 0) and the count is 0, so the
// count has to be checked before the other two mean anything.
struct Mancha {
    QRect caja;
    QPointF centro;
    int pixeles = 0;
};

// Where the pixels of a kind are, within `zona`.
Mancha buscar(const QImage& imagen, const Pixel& es, const QRect& zona) {
    Mancha mancha;
    double sx = 0, sy = 0;
    // Clipping lets callers pass a zone that sticks out of the frame without reading pixels
    // outside it.
    const QRect dentro = zona.intersected(imagen.rect());
    for (int y = dentro.top(); y <= dentro.bottom(); ++y)
        for (int x = dentro.left(); x <= dentro.right(); ++x)
            if (es(imagen.pixel(x, y))) {
                // Uniting with a null rectangle gives the other one, so the first match needs no
                // special case.
                mancha.caja |= QRect(x, y, 1, 1);
                sx += x;
                sy += y;
                ++mancha.pixeles;
            }
    if (mancha.pixeles) mancha.centro = QPointF(sx / mancha.pixeles, sy / mancha.pixeles);
    return mancha;
}

// Writes a picture for a person to look at, and only when the environment variable names a folder;
// no check depends on it.
void guardar(const QImage& imagen, const QString& nombre) {
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (carpeta.isEmpty()) return;
    QDir().mkpath(carpeta);
    imagen.save(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".png"));
}

// Captures frames until one satisfies `listo` (textures load over a few frames); the last frame
// captured otherwise.
QImage capturar(kit::scene::SceneView* vista, const std::function<bool(const QImage&)>& listo) {
    struct Estado {
        QImage ultima;
        bool esperando = false;
    };
    // Shared with the callback, which may still arrive after the wait has run out and this
    // function has returned.
    const auto estado = std::make_shared<Estado>();
    (void)QTest::qWaitFor(
        [&] {
            // One capture at a time: the next is asked for only after the last has arrived and
            // failed the condition.
            if (estado->esperando) return false;
            if (!estado->ultima.isNull() && listo(estado->ultima)) return true;
            estado->esperando = true;
            vista->captureFrame([estado](const QImage& cuadro) {
                estado->ultima = cuadro.convertToFormat(QImage::Format_RGB32);
                estado->esperando = false;
            });
            return false;
        },
        30000);
    // After 30 seconds without success this is a frame that does not meet the condition, or a null
    // image if none arrived, so the tests check the result again.
    return estado->ultima;
}

bool muestraLaFoto(const QImage& cuadro) {
    return buscar(cuadro, kAzul, cuadro.rect()).pixeles > 2000;
}

class MuseoPintado : public Museo {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test uses the view while it
        // is still null.
        ASSERT_TRUE(kit::scene::SceneView::platformCanRender())
            << "these tests need an X display with OpenGL (run under xvfb-run)";
        Museo::SetUp();
        // 200 by 150 has the photo's own 4 to 3 proportions, so the plane keeps exactly those
        // sizes.
        seleccionar(
            nuevaObra(200, 150, QStringLiteral("cm"), QStringLiteral("cm"), fotoAsimetrica({800, 600})));
        // A fixed size keeps pixel limits such as the 2000 blue ones meaningful.
        app.delegado().consolaWCtr()->window()->resize(1100, 760);
        mostrarMuseo();
        vista = museo()->vistaMuseo;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.delegado().consolaWCtr()->window()));
        ASSERT_TRUE(vista->isRendering());
    }

    kit::scene::SceneView* vista = nullptr;
};

} // namespace

TEST_F(MuseoPintado, ShowsThePhotoUprightAndUnmirroredInTheMiddleOfTheWall) {
    const QImage cuadro = capturar(vista, muestraLaFoto);
    guardar(cuadro, QStringLiteral("museo-sin-marco"));
    guardar(app.delegado().consolaWCtr()->window()->grab().toImage(), QStringLiteral("consola-museo"));
    ASSERT_FALSE(cuadro.isNull());
    // As many light pixels as twenty full rows of the frame.
    EXPECT_GT(buscar(
                  cuadro, [](QRgb p) { return qGray(p) > 200; }, cuadro.rect())
                  .pixeles,
              cuadro.width() * 20)
        << "the lit walls should show";

    // The red corner does not shrink this box: blue still reaches the left edge below it and the
    // top edge beside it.
    const Mancha foto = buscar(cuadro, kAzul, cuadro.rect());
    ASSERT_GT(foto.pixeles, 2000) << "the photo's colours should show on the wall";
    const QRect caja = foto.caja;
    // The camera stands level with the artwork's centre and looks at the wall's middle.
    EXPECT_NEAR(caja.center().x(), cuadro.width() / 2.0, cuadro.width() * 0.03);
    EXPECT_NEAR(caja.center().y(), cuadro.height() / 2.0, cuadro.height() * 0.05);
    // The photo's proportions, undistorted.
    EXPECT_NEAR(double(caja.width()) / caja.height(), 800.0 / 600.0, 0.06);

    const Mancha rojo = buscar(cuadro, kRojo, caja.adjusted(-4, -4, 4, 4));
    ASSERT_GT(rojo.pixeles, 200);
    // The red patch is a quarter of each side, so its centre belongs at about 0.125 of the width;
    // mirrored it would be at about 0.875. The same holds for the height.
    EXPECT_LT(rojo.centro.x(), caja.left() + caja.width() * 0.25) << "mirrored";
    EXPECT_LT(rojo.centro.y(), caja.top() + caja.height() * 0.25) << "upside down";

    const Mancha letra = buscar(cuadro, kOscuro, caja);
    ASSERT_GT(letra.pixeles, 100);
    // The letter is centred at three quarters of the width and half the height.
    EXPECT_GT(letra.centro.x(), caja.center().x());
    EXPECT_NEAR(letra.centro.y(), caja.center().y(), caja.height() * 0.15);

    // Without the frame, the wall right beside the photo is bare.
    const QRect lado(caja.left() - caja.width() / 8, caja.top(), caja.width() / 8 - 2, caja.height());
    EXPECT_EQ(buscar(cuadro, kGrisMarco, lado).pixeles, 0);
}

TEST_F(MuseoPintado, ShowsTheFrameWhenSwitchedOn) {
    const QImage antes = capturar(vista, muestraLaFoto);
    const QRect caja = buscar(antes, kAzul, antes.rect()).caja;
    // For a photo 320 pixels wide the strip starts 40 pixels to its left and is 38 wide. That is
    // about 25 units of a plane 200 wide, enough to take in the bars, which lie 8 to 10 units
    // outside the photo.
    const QRect lado(caja.left() - caja.width() / 8, caja.top(), caja.width() / 8 - 2, caja.height());

    museo()->setUsaMarco(true);
    const QImage cuadro = capturar(
        vista, [&](const QImage& c) { return muestraLaFoto(c) && buscar(c, kGrisMarco, lado).pixeles > 0; });
    guardar(cuadro, QStringLiteral("museo-con-marco"));
    // The bars run along the whole side, outside the passe-partout.
    const Mancha barra = buscar(cuadro, kGrisMarco, lado);
    EXPECT_GT(barra.caja.height(), caja.height() * 9 / 10);
    // The strip's last column is at left - 3, so this asks for at least that column to be free of
    // grey, where the passe-partout shows between bar and photo.
    EXPECT_LT(barra.caja.right(), caja.left() - 3);
    EXPECT_EQ(buscar(cuadro, kAzul, cuadro.rect()).caja, caja) << "the photo stays where it hung";
}

TEST_F(MuseoPintado, SteppingNearerShowsThePhotoLarger) {
    const QImage antes = capturar(vista, muestraLaFoto);
    const int ancho = buscar(antes, kAzul, antes.rect()).caja.width();
    museo()->zoomMas();
    // 1.3 lies between the old size and the expected 1.49, so frames drawn before the step are
    // passed over.
    const QImage cuadro = capturar(
        vista, [&](const QImage& c) { return buscar(c, kAzul, c.rect()).caja.width() > ancho * 1.3; });
    guardar(cuadro, QStringLiteral("museo-cerca"));
    // From 305 to 205 away from the wall the photo grows by about 305/205.
    EXPECT_NEAR(double(buscar(cuadro, kAzul, cuadro.rect()).caja.width()) / ancho, 303.0 / 203.0, 0.08);
}

TEST_F(MuseoPintado, DraggingTheDrawnViewOrbitsTheCamera) {
    const QImage antes = capturar(vista, muestraLaFoto);
    const QRect caja = buscar(antes, kAzul, antes.rect()).caja;
    QWindow* ventana3d = nullptr;
    // The scene is drawn in a window of its own, so the mouse events have to go to that one and
    // not to the console's window.
    for (QWindow* ventana : QGuiApplication::allWindows())
        if (qobject_cast<Qt3DExtras::Qt3DWindow*>(ventana)) ventana3d = ventana;
    ASSERT_NE(ventana3d, nullptr);

    QTest::mousePress(ventana3d, Qt::LeftButton, {}, {300, 300});
    QTest::mouseMove(ventana3d, {380, 300});
    QTest::mouseRelease(ventana3d, Qt::LeftButton, {}, {380, 300});
    // The camera starts at x = 0; a drag of 80 pixels to the right swings it to the left.
    EXPECT_LT(museo()->vistaMuseo->pointOfView()->position().x(), -10);
    // Seen from the side, the photo looks narrower.
    const QImage cuadro = capturar(
        vista, [&](const QImage& c) { return buscar(c, kAzul, c.rect()).caja.width() < caja.width() - 10; });
    guardar(cuadro, QStringLiteral("museo-girado"));
    // Checked again because capturar does not tell a met condition from a wait that ran out.
    EXPECT_LT(buscar(cuadro, kAzul, cuadro.rect()).caja.width(), caja.width() - 10);
}
