/*
 * Drives the photo well with drags, clicks and record changes, and checks what it shows, stores
 * and asks for. The fixture joins a well, an artwork controller and a recording delegate to a
 * freshly seeded program, with nothing selected at the start. A drop goes from the well to the
 * controller, which gains a record if none is selected; the delegate hears of it, and the photo
 * files and the store are then checked. Panels and alerts are answered by a script that has to
 * exist before the action that raises them.
 */
#include "Answers.h"
#include "DiskLimit.h"
#include "ImageFixtures.h"
#include "StudioApp.h"

#include "images/KRMCargador.h"
#include "images/KRMCargadorDelegadoProtocolo.h"
#include "shell/KRMTema.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMMO.h"

#include "kit/bind/GridView.h"
#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Delegado : public KRMCargadorDelegadoProtocolo {
public:
    // Writes to the record inside the callback, so a test can tell whether the well saves after
    // calling its delegate or before.
    void objetoEnCargadorHaSidoAgregado(KRMMO* registro) override {
        agregados << registro;
        registro->setValue("nombre", "del delegado");
    }
    QList<KRMMO*> agregados;
};

class Cargador : public testing::Test {
protected:
    // The controller gets its entity and context before the well sees it, and the well gets its
    // program, controller and delegate before awakeFromNib(). An empty selection has to be allowed
    // explicitly, as several tests start from it.
    void SetUp() override {
        app.launchAndSeed();
        app.endEvent();
        matriz.setEntityName("Obras");
        matriz.setManagedObjectContext(&app.context());
        matriz.setAvoidsEmptySelection(false);
        matriz.setSelectionIndexes({});
        cargador.resize(240, 200);
        cargador.setPrograma(app.delegado());
        cargador.setMatrizDeFoto(&matriz);
        cargador.setDelegado(&delegado);
        cargador.awakeFromNib();
        cargador.show();
        // The mouse tests need a window that is really on screen; a failed assertion here keeps
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cargador));
    }
    // The left half is red and the right half blue, so a point a quarter of the way across (x =
    // 100 of 400) tells whether the photo is shown. JPEG shifts colours slightly, hence the
    // tolerance where pixels are compared.
    QString jpeg(const QString& nombre) {
        const QImage imagen =
            image_fixtures::marked(QSize(400, 300), Qt::blue, QRect(0, 0, 200, 300), Qt::red);
        return image_fixtures::saved(nombre, image_fixtures::encoded(imagen, "JPEG", 90));
    }
    // The caller owns the data and has to keep it alive through the drag calls, which take a bare
    // pointer.
    std::unique_ptr<QMimeData> arrastre(const QString& ruta) {
        auto datos = std::make_unique<QMimeData>();
        datos->setUrls({QUrl::fromLocalFile(ruta)});
        return datos;
    }

    // Members are destroyed in reverse order: the well goes first, then the delegate and
    // controller it points to, and the program last.
    testing_support::StudioApp app;
    KRMContrladorMatrizConFotos matriz;
    Delegado delegado;
    KRMCargador cargador;
};

} // namespace

TEST_F(Cargador, ShowsNothingSelectedAPlaceholderOrThePhoto) {
    // Nothing selected: the "NoItem" picture, fitted and dimmed.
    EXPECT_DOUBLE_EQ(cargador.opacidad(), 0.5);
    const QImage sinSeleccion = cargador.imagenCG();
    ASSERT_FALSE(sinSeleccion.isNull());
    // Measured in device independent units, so a 480 pixel wide picture at a ratio of 2 counts as
    // 240 and still fits.
    EXPECT_TRUE(sinSeleccion.deviceIndependentSize().width() <= 240 &&
                sinSeleccion.deviceIndependentSize().height() <= 200);

    // A selected record without a photo has its own look: full opacity and a picture other than
    // the one for no selection.
    auto* sinFoto = dynamic_cast<KRMMO*>(app.context().insertNewObject("Obras"));
    matriz.setSelectedObjects({sinFoto});
    EXPECT_DOUBLE_EQ(cargador.opacidad(), 1.0);
    EXPECT_NE(cargador.imagenCG(), sinSeleccion);

    ASSERT_TRUE(sinFoto->importarImagenOriginalWithDesdeURL(QUrl::fromLocalFile(jpeg("foto.jpg"))));
    // The raised image version reloads the well at its own size in device pixels.
    const QImage foto = cargador.imagenCG();
    // A 4:3 photo in a 240 × 200 well is limited by the width, giving 240 × 180. At a pixel ratio
    // of 2 the longer side is therefore 480.
    EXPECT_EQ(std::max(foto.width(), foto.height()), int(std::ceil(240 * cargador.devicePixelRatioF())));
    EXPECT_TRUE(image_fixtures::near(foto.pixel(foto.width() / 4, foto.height() / 2), Qt::red, 40));

    // A missing mid-size file shows the placeholder again.
    QFile::remove(sinFoto->fotoNormalRuta());
    // Deleting the file changes nothing in the record, so the reload has to be asked for.
    cargador.recargarFoto();
    EXPECT_FALSE(image_fixtures::near(
        cargador.imagenCG().pixel(cargador.imagenCG().width() / 4, cargador.imagenCG().height() / 2), Qt::red,
        40));
}

TEST_F(Cargador, ADropWithNothingSelectedAddsARecordTellsTheDelegateAndSaves) {
    const auto foto = arrastre(jpeg("foto.jpg"));
    // The null source stands for a drag that names no object of the program as its origin.
    EXPECT_EQ(cargador.draggingEntered(foto.get(), nullptr), Qt::CopyAction);
    EXPECT_TRUE(cargador.prepareForDragOperation(foto.get()));
    ASSERT_TRUE(cargador.performDragOperation(foto.get(), true));
    ASSERT_EQ(delegado.agregados.size(), 1);
    KRMMO* nuevo = delegado.agregados.first();
    EXPECT_EQ(matriz.selectedObjects(), kit::data::ObjectList{nuevo});
    EXPECT_TRUE(QFile::exists(nuevo->fotoNormalRuta()));
    // What the delegate set and the photo fields went to the store.
    EXPECT_FALSE(app.context().hasChanges());
    // The check above comes before the event ends, so the save has to happen within the drop
    // itself. The undo name is read once the event is over.
    app.endEvent();
    EXPECT_EQ(app.context().undoManager()->undoActionName(), "Add Artwork");
}

TEST_F(Cargador, RefusesWhatCannotBecomeAPhoto) {
    const auto foto = arrastre(jpeg("foto.jpg"));
    QMimeData texto;
    texto.setText("words");
    kit::bind::GridView grilla;
    struct Caso {
        const char* nombre;
        const QMimeData* datos;
        QObject* origen;
    };
    // The second case carries the same kind of file as an accepted drop; the grid as its origin is
    // the sole reason to refuse it.
    const Caso casos[] = {
        {"text", &texto, nullptr},
        {"a cell from a grid of the program", foto.get(), &grilla},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(cargador.draggingEntered(c.datos, c.origen), Qt::IgnoreAction);
        EXPECT_FALSE(cargador.muestraHighlight());
    }
    // The drop has to refuse by itself, without relying on an earlier draggingEntered().
    EXPECT_FALSE(cargador.performDragOperation(&texto, true));

    // A controller that cannot add refuses every drop.
    KRMContrladorMatrizConFotos sinContexto;
    // This controller has neither entity nor context. The first well's action is checked too, to
    // show that the difference lies in the controller.
    KRMCargador otro;
    otro.setPrograma(app.delegado());
    otro.setMatrizDeFoto(&sinContexto);
    otro.awakeFromNib();
    EXPECT_EQ(otro.draggingEntered(foto.get(), nullptr), Qt::IgnoreAction);
    EXPECT_FALSE(otro.performDragOperation(foto.get(), true));
    EXPECT_FALSE(otro.elegirFotoAccion()->isEnabled());
    EXPECT_TRUE(cargador.elegirFotoAccion()->isEnabled());
    EXPECT_TRUE(delegado.agregados.isEmpty());
}

// With no photo to edit, a double click offers to choose one.
TEST_F(Cargador, ADoubleClickAsksForTheEditorOnlyWithAPhotoShown) {
    QList<KRMContrladorMatrizConFotos*> pedidos;
    QObject::connect(&cargador, &KRMCargador::edicionPedida,
                     [&](KRMContrladorMatrizConFotos* m, QObject*) { pedidos << m; });
    auto* registro = dynamic_cast<KRMMO*>(app.context().insertNewObject("Obras"));
    app.context().processPendingChanges();
    for (bool seleccionado : {false, true}) {
        SCOPED_TRACE(seleccionado ? "a record without a photo" : "nothing selected");
        matriz.setSelectedObjects(seleccionado ? kit::data::ObjectList{registro} : kit::data::ObjectList{});
        testing_support::Answers respuestas;
        // Cancelling leaves the record without a photo, so the second pass still tests that state.
        respuestas.cancel();
        QTest::mouseDClick(&cargador, Qt::LeftButton);
        EXPECT_EQ(respuestas.shown(testing_support::Answers::Step::Kind::OpenPanel).size(), 1u);
        EXPECT_EQ(pedidos.count(), 0);
    }
    ASSERT_TRUE(registro->importarImagenOriginalWithDesdeURL(QUrl::fromLocalFile(jpeg("foto.jpg"))));
    // A single click must not ask for the editor; the double click after it must ask exactly once.
    QTest::mouseClick(&cargador, Qt::LeftButton);
    EXPECT_EQ(pedidos.count(), 0);
    QTest::mouseDClick(&cargador, Qt::LeftButton);
    ASSERT_EQ(pedidos.count(), 1);
    EXPECT_EQ(pedidos.first(), &matriz);
}

// A photo dropped on a full disk: the well says why, the record keeps its photo and no part of the
// new one is left in the images folder.
TEST_F(Cargador, ADropOnAFullDiskSaysWhyAndKeepsThePhotoAsItWas) {
    ASSERT_TRUE(cargador.performDragOperation(arrastre(jpeg("antes.jpg")).get(), true));
    auto* registro = dynamic_cast<KRMMO*>(matriz.selectedObjects().value(0));
    ASSERT_NE(registro, nullptr);
    const auto leer = [](const QString& ruta) {
        QFile archivo(ruta);
        return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
    };
    // The paths are read from the record at each call, so a record switched to other files would
    // show up as different bytes.
    const auto fotos = [&] {
        return QList<QByteArray>{leer(registro->fotoOriginalRuta()), leer(registro->fotoNormalRuta()),
                                 leer(registro->fotoMiniaturaRuta())};
    };
    const QList<QByteArray> antes = fotos();
    const QString carpeta = QFileInfo(registro->fotoOriginalRuta()).absolutePath();
    // The listing catches leftovers under names the record does not point to.
    const QStringList archivosAntes = QDir(carpeta).entryList(QDir::Files);

    // Noise does not compress: the new photo is far larger than what the disk still takes.
    QImage ruido(1200, 900, QImage::Format_RGB32);
    // The fixed seed gives the same noise, and so the same file size, on each run.
    QRandomGenerator azar(7);
    for (int y = 0; y < ruido.height(); ++y)
        for (int x = 0; x < ruido.width(); ++x)
            ruido.setPixel(x, y, azar.generate() | 0xff000000u);
    const QString grande = image_fixtures::saved("grande.jpg", image_fixtures::encoded(ruido, "JPEG", 95));
    // Checks the premise: a file above 256 KiB cannot fit in the 128 KiB allowed below.
    ASSERT_GT(QFileInfo(grande).size(), 256 * 1024);

    testing_support::Answers respuestas;
    respuestas.pressButton("OK");
    {
        // The large file is written before the limit starts, and the limit covers just the drop,
        // not the checks after it.
        testing_support::DiskLimit disco(128 * 1024);
        EXPECT_FALSE(cargador.performDragOperation(arrastre(grande).get(), true));
    }
    ASSERT_EQ(respuestas.shown().size(), 1u);
    EXPECT_EQ(respuestas.shown()[0].message, "The photo could not be imported.");
    EXPECT_TRUE(respuestas.shown()[0].informative.contains("the disk may be full"))
        << qPrintable(respuestas.shown()[0].informative);
    EXPECT_EQ(fotos(), antes);
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files), archivosAntes);
}
