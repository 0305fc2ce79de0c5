/*
 * Exports the edited photo through the editor's button and reads the files back to check size,
 * pixels, format and name. Most tests queue scripted answers first, then click; the answer sets
 * the options in the panel's accessory and supplies the path. The write may finish after the click
 * returns, so the tests poll for the file or the alert. The last test works the real save panel
 * instead. All files go to the temporary home folder.
 */
#include "Editor.h"

#include "Answers.h"
#include "ImageFixtures.h"
#include "PostedEvents.h"
#include "TempHome.h"

#include "kit/ui/ImageSaveOptions.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QSlider>
#include <QTest>

using namespace editor_tests;

namespace {

using ExportarTest = Editor;
using testing_support::Answers;

QString destino(const QString& nombre) {
    return testing_support::currentHome().path() + u'/' + nombre;
}

// Works the panel's options as the user would: a format, then its quality or compression.
std::function<void(QWidget*)> opciones(const char* formato, int calidad = -1, int compresion = -1) {
    // The lambda copies the pointer, not the text, so the format name has to outlive the panel, as
    // a string literal does. A failed ASSERT leaves just this lambda, not the test.
    return [=](QWidget* accesorio) {
        ASSERT_NE(qobject_cast<kit::ui::ImageSaveOptions*>(accesorio), nullptr);
        auto* formatos = accesorio->findChild<QComboBox*>(QStringLiteral("formatBox"));
        ASSERT_NE(formatos, nullptr);
        const int indice = formatos->findText(QLatin1String(formato));
        ASSERT_GE(indice, 0) << formato;
        formatos->setCurrentIndex(indice);
        // A negative value leaves the control as the panel set it; zero is a usable choice, as the
        // uncompressed TIFF case shows.
        if (calidad >= 0) accesorio->findChild<QSlider*>(QStringLiteral("qualitySlider"))->setValue(calidad);
        if (compresion >= 0)
            accesorio->findChild<QComboBox*>(QStringLiteral("compressionBox"))->setCurrentIndex(compresion);
    };
}

// Exports through the button and waits for the panel's answer to be written.
void exportar(QPushButton* boton) {
    // Runs the event loop twice after the click. Tests that need the result still wait for it
    // themselves.
    boton->click();
    QTest::qWait(0);
    QCoreApplication::processEvents();
}

struct CasoDeTalle {
    const char* caso;
    const char* campo; // null: the fields as loaded
    const char* texto;
    QSize esperado;
};

// The fields keep the 4:3 ratio: 150 percent of 1200 × 900 is 1800 × 1350, a width of 600 brings a
// height of 450, and 33 percent gives 396 × 297.
const CasoDeTalle kTalles[] = {
    {"untouched", nullptr, "", {1200, 900}},
    {"enlarged", "porcentajeTalleTxt", "150", {1800, 1350}},
    {"reduced by width", "anchoTxt", "600", {600, 450}},
    {"a third", "porcentajeTalleTxt", "33", {396, 297}},
};

TEST_F(ExportarTest, WritesTheWorkingImageAtTheSizeOfTheFields) {
    abrir(QVariantMap{{"saturacion", 0.5f}});
    for (const CasoDeTalle& c : kTalles) {
        SCOPED_TRACE(c.caso);
        // Brings the size fields back to the full photo; otherwise the 150 percent of one case
        // would still be there in the next.
        boton("restaurarOriginalBtn")->click();
        if (c.campo) escribir(c.campo, QLatin1String(c.texto));
        // Each case has its own file name, so the wait below cannot be satisfied by the file of an
        // earlier case.
        const QString ruta = destino(QLatin1String(c.caso) + QStringLiteral(".png"));
        Answers respuestas;
        respuestas.saveTo(ruta, opciones("PNG"));
        exportar(boton("exportarBtn"));
        QTRY_VERIFY(QFileInfo::exists(ruta));
        // The marker ends a quarter of the way across and down, at 99 × 74 even in the smallest
        // export, so a point five pixels from the bottom right corner is well inside the blue.
        const QImage escrita = decodificada(ruta);
        EXPECT_EQ(escrita.size(), c.esperado);
        // Far from the marker the blue is untouched by the resampling.
        EXPECT_EQ(escrita.pixelColor(escrita.width() - 5, escrita.height() - 5),
                  vista()->contents().pixelColor(1195, 895));
    }
}

TEST_F(ExportarTest, PngKeepsThePixelsOfThePreviewExactly) {
    // A quarter turn swaps the sides and the brightness changes the colours, so an export of the
    // unedited photo would not match. The size fields stay untouched to avoid resampling.
    abrir(QVariantMap{{"brillo", 0.1f}, {"rotacion", 90.0}});
    const QString ruta = destino(QStringLiteral("exacta.png"));
    Answers respuestas;
    respuestas.saveTo(ruta, opciones("PNG"));
    exportar(boton("exportarBtn"));
    QTRY_VERIFY(QFileInfo::exists(ruta));
    // QImage treats pictures in different pixel formats as unequal, so both sides are brought to
    // the same one first.
    const QImage escrita = decodificada(ruta).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(escrita, vista()->contents().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ExportarTest, JpegQualityAndTiffCompressionReachTheFile) {
    abrir();
    const QString baja = destino(QStringLiteral("baja.jpg"));
    const QString alta = destino(QStringLiteral("alta.jpg"));
    const QString tiff = destino(QStringLiteral("lzw.tiff"));
    const QString llana = destino(QStringLiteral("llana.tiff"));
    const QString bmp = destino(QStringLiteral("mapa.bmp"));
    {
        Answers respuestas;
        // The five answers are used in the order they are queued, one per click, so the BMP is the
        // last file to appear and the one to wait for.
        respuestas.saveTo(baja, opciones("JPEG", 20))
            .saveTo(alta, opciones("JPEG", 90))
            .saveTo(tiff, opciones("TIFF", -1, 1))
            .saveTo(llana, opciones("TIFF", -1, 0))
            .saveTo(bmp, opciones("BMP"));
        for (int vez = 0; vez < 5; ++vez)
            exportar(boton("exportarBtn"));
        QTRY_VERIFY(QFileInfo::exists(bmp));
    }
    // Both files hold the same picture at the same size, so the quality setting alone accounts for
    // the difference. The TIFF pair works the same way with compression.
    EXPECT_LT(QFileInfo(baja).size(), QFileInfo(alta).size());
    EXPECT_LT(QFileInfo(tiff).size(), QFileInfo(llana).size());
    const std::pair<QString, const char*> escritas[] = {
        {baja, "jpeg"}, {alta, "jpeg"}, {tiff, "tiff"}, {llana, "tiff"}, {bmp, "bmp"}};
    for (const auto& [ruta, formato] : escritas) {
        QImageReader lector(ruta);
        EXPECT_EQ(lector.format(), QByteArray(formato)) << qPrintable(ruta);
        // Decoding the whole picture shows that the file is complete, not just correctly labelled.
        EXPECT_EQ(lector.read().size(), QSize(1200, 900)) << qPrintable(ruta);
    }
}

TEST_F(ExportarTest, AnEmptyRenderWritesNoFileButTheConsoleLine) {
    abrir();
    // Neither text gives a size that can be rendered. The panel is still answered with a path, and
    // the save then finds no image.
    for (const char* texto : {"0", "abc"}) {
        SCOPED_TRACE(texto);
        escribir("porcentajeTalleTxt", QLatin1String(texto));
        const QString ruta = destino(QStringLiteral("vacia.png"));
        testing::internal::CaptureStdout();
        {
            Answers respuestas;
            respuestas.saveTo(ruta, opciones("PNG"));
            exportar(boton("exportarBtn"));
            // There is no file to wait for, so the posted events are delivered first; otherwise
            // the checks could pass merely because the save had not run yet.
            EXPECT_TRUE(testing_support::postedEventsDelivered());
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** saveImageToPath - no image\n");
        EXPECT_FALSE(QFileInfo::exists(ruta));
    }

    // Cancel writes nothing and says nothing.
    boton("restaurarOriginalBtn")->click();
    // Captured anew, so the console line from the loop above cannot count here.
    testing::internal::CaptureStdout();
    {
        Answers respuestas;
        respuestas.cancel();
        exportar(boton("exportarBtn"));
        EXPECT_TRUE(testing_support::postedEventsDelivered());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ExportarTest, AFailedWriteIsShownInAnAlert) {
    abrir();
    // The parent folders do not exist and the export does not create them, which makes the write
    // fail.
    const QString ruta = destino(QStringLiteral("no/existe/foto.png"));
    Answers respuestas;
    // Two steps are queued: the save panel takes the path, then the alert about the failure is
    // dismissed.
    respuestas.saveTo(ruta, opciones("PNG")).pressButton(QStringLiteral("OK"));
    exportar(boton("exportarBtn"));
    QTRY_COMPARE(respuestas.shown(Answers::Step::Kind::Alert).size(), size_t(1));
    EXPECT_EQ(respuestas.shown(Answers::Step::Kind::Alert).front().message,
              QStringLiteral("The picture could not be saved as “foto.png”."));
    EXPECT_FALSE(QFileInfo::exists(ruta));
}

TEST_F(ExportarTest, ASizeTooLargeToRenderIsRefusedWithAMessage) {
    abrir();
    // 5000 percent of 1200 × 900 would be 60000 × 45000, or 2.7 billion pixels.
    escribir("porcentajeTalleTxt", QStringLiteral("5000"));
    Answers respuestas;
    // No path is queued, because the refusal comes before any save panel. The count of one below
    // confirms that the message is all that was shown.
    respuestas.pressButton(QStringLiteral("OK"));
    exportar(boton("exportarBtn"));
    QTRY_COMPARE(respuestas.shown().size(), size_t(1));
    EXPECT_EQ(respuestas.shown().front().kind, Answers::Step::Kind::AlertSheet);
    EXPECT_EQ(respuestas.shown().front().message, QStringLiteral("The exported picture would be too large."));
}

// The file's name follows the format chosen in the panel, whatever suffix was typed.
TEST_F(ExportarTest, TheSuffixFollowsTheChosenFormat) {
    abrir();
    struct Caso {
        const char* tecleado;
        const char* formato;
        const char* escrito;
        const char* lector;
    };
    // A known picture suffix is replaced when it belongs to another format, whatever its case:
    // y.JPG becomes y.png. One that already fits stays, as with z.jpeg. An unknown ending counts
    // as part of the name, so v.v2 becomes v.v2.tiff.
    const Caso casos[] = {
        {"x.png", "JPEG", "x.jpg", "jpeg"},    {"y.JPG", "PNG", "y.png", "png"},
        {"z.jpeg", "JPEG", "z.jpeg", "jpeg"},  {"w.tif", "BMP", "w.bmp", "bmp"},
        {"v.v2", "TIFF", "v.v2.tiff", "tiff"}, {"u", "PNG", "u.png", "png"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecleado);
        const QString escrito = destino(QLatin1String(c.escrito));
        Answers respuestas;
        respuestas.saveTo(destino(QLatin1String(c.tecleado)), opciones(c.formato));
        exportar(boton("exportarBtn"));
        QTRY_VERIFY(QFileInfo::exists(escrito));
        EXPECT_EQ(QImageReader(escrito).format(), QByteArray(c.lector));
        // When the typed name already fits, it is the very file just written, so its absence can
        // only be checked for the other cases.
        if (QLatin1String(c.tecleado) != QLatin1String(c.escrito)) {
            EXPECT_FALSE(QFileInfo::exists(destino(QLatin1String(c.tecleado))));
        }
    }
}

// A file that already has the new name is replaced only when the user says so.
TEST_F(ExportarTest, AFileOfTheNewNameIsReplacedOnlyWhenTheUserSaysSo) {
    abrir();
    const QString escrito = destino(QStringLiteral("obra.jpg"));
    {
        QFile viejo(escrito);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("kept");
    }
    // Cancel has to come first: it needs the old file in place to show that its bytes survive, and
    // Replace then overwrites it.
    for (const char* respuesta : {"Cancel", "Replace"}) {
        SCOPED_TRACE(respuesta);
        Answers respuestas;
        // The typed name ends in .png and is free; the clash appears only once the chosen format
        // turns it into obra.jpg.
        respuestas.saveTo(destino(QStringLiteral("obra.png")), opciones("JPEG"))
            .pressButton(QLatin1String(respuesta));
        exportar(boton("exportarBtn"));
        QTRY_COMPARE(respuestas.shown(Answers::Step::Kind::Alert).size(), size_t(1));
        EXPECT_EQ(respuestas.shown(Answers::Step::Kind::Alert).front().message,
                  QStringLiteral("“obra.jpg” already exists. Do you want to replace it?"));
        EXPECT_FALSE(QFileInfo::exists(destino(QStringLiteral("obra.png"))));
        if (QLatin1String(respuesta) == u"Cancel") {
            QFile viejo(escrito);
            ASSERT_TRUE(viejo.open(QIODevice::ReadOnly));
            EXPECT_EQ(viejo.readAll(), QByteArray("kept"));
        }
    }
    EXPECT_EQ(QImageReader(escrito).format(), QByteArray("jpeg"));
    EXPECT_EQ(decodificada(escrito).size(), QSize(1200, 900));
}

} // namespace

namespace {

// The real save panel, driven as the user would: the options sit in it, the name follows the format.
TEST_F(ExportarTest, TheSavePanelCarriesTheImageOptions) {
    abrir();
    boton("exportarBtn")->click();
    QFileDialog* panel = nullptr;
    // The panel appears after the click returns, so it is looked up again until it exists and is
    // visible.
    QTRY_VERIFY((panel = editor->window()->findChild<QFileDialog*>()) && panel->isVisible());
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    auto* opciones = panel->findChild<kit::ui::ImageSaveOptions*>();
    ASSERT_NE(opciones, nullptr);
    EXPECT_TRUE(opciones->isVisible());
    // This is the object name of the name field inside Qt's own file dialog; a native system panel
    // would have no such child.
    auto* nombre = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nombre, nullptr);
    EXPECT_EQ(nombre->text(), QStringLiteral("Photo.jpg"));

    auto* formatos = opciones->findChild<QComboBox*>(QStringLiteral("formatBox"));
    formatos->setCurrentIndex(formatos->findText(QStringLiteral("PNG")));
    // Checked without waiting: the name has to change as soon as the format does.
    EXPECT_EQ(nombre->text(), QStringLiteral("Photo.png"));
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (!carpeta.isEmpty()) panel->grab().save(carpeta + QStringLiteral("/exportar.png"));

    const QString ruta = destino(QStringLiteral("Photo.png"));
    panel->setDirectory(testing_support::currentHome().path());
    panel->selectFile(ruta);
    // Return in the name field accepts the panel, as pressing its save button would.
    QTest::keyClick(nombre, Qt::Key_Return);
    QTRY_VERIFY(QFileInfo::exists(ruta));
    EXPECT_EQ(QImageReader(ruta).format(), QByteArray("png"));
    EXPECT_EQ(decodificada(ruta).size(), QSize(1200, 900));
    // The options go back to the editor for the next export.
    EXPECT_FALSE(opciones->isVisible());
}

} // namespace
