/*
 * Brings pictures into a record from a file URL, from pasteboard data or from an image in memory,
 * then reads the stored files back to compare bytes, sizes and sampled colours. One import leaves
 * an original plus two derived files, whose longer sides are at most 800 and 200 pixels. Test
 * pictures have a red corner on blue or clear ground, so two samples show both their turn and
 * their background. For refused input, the record's files before and after the call are compared.
 */
#include "Fotos.h"

#include "ImageFixtures.h"
#include "TempHome.h"

#include <QFile>
#include <QMimeData>

using namespace photos_tests;
using namespace image_fixtures;

namespace {

using ImportarTest = Fotos;

QUrl url(const QString& ruta) {
    return QUrl::fromLocalFile(ruta);
}

// A camera held upright stores 4000 × 3000 and tags orientation 6: the marker at the stored bottom
// left is the top left once upright.
QByteArray jpegGirado() {
    // The marker fills a third of the upright width (1000 of 3000) and a quarter of its height
    // (1000 of 4000), so a sample taken a tenth of the way in falls well inside it at any scale.
    const QImage guardada = marked({4000, 3000}, kAzul, QRect(0, 2000, 1000, 1000), kRojo);
    return withOrientation(encoded(guardada, "jpeg", 85), 6);
}

// Samples a tenth in from the top left and a tenth in from the bottom right: (60, 80) and (540,
// 720) for 600 × 800. The size is asserted first because an unreadable picture has no pixels to
// sample. A failed assertion leaves only this helper, and the calling test goes on.
void esperarErguida(const QImage& imagen, const QSize& tamano) {
    ASSERT_EQ(imagen.size(), tamano);
    EXPECT_TRUE(near(imagen.pixel(tamano.width() / 10, tamano.height() / 10), kRojo, 48));
    EXPECT_TRUE(near(imagen.pixel(tamano.width() * 9 / 10, tamano.height() * 9 / 10), kAzul, 48));
}

TEST_F(ImportarTest, CopiesAJpgFileAndMakesUprightDerivedFiles) {
    KRMMO* obra = nuevaObra();
    // Set before the import so that the later check proves the import empties it; adjustments made
    // for the previous photo must not carry over to the new one.
    obra->setValue("fotoFiltroDiccionario", QVariantMap{{"saturacion", 0.0}});
    const QByteArray bytes = jpegGirado();
    // The capital extension matters: the byte comparison below passes only if ".JPG" is treated
    // like ".jpg" and copied rather than encoded again.
    const QString origen = saved("CAMARA.JPG", bytes);

    ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(url(origen)));
    // Equal bytes mean the orientation tag is still in the original, so the turn is applied only
    // when the derived pictures are made.
    EXPECT_EQ(leer(obra->fotoOriginalRuta()), bytes);
    EXPECT_TRUE(obra->value("fotoFiltroDiccionario").toMap().isEmpty());
    // One import raises the version once, although it writes three files.
    EXPECT_EQ(obra->versionImagen(), 1);
    // The upright 3000 × 4000 is scaled by its longer side: 800 / 4000 gives 600 × 800, and 200 /
    // 4000 gives 150 × 200.
    esperarErguida(decodificada(obra->fotoNormalRuta()), {600, 800});
    esperarErguida(decodificada(obra->fotoMiniaturaRuta()), {150, 200});
    esperarErguida(obra->fotoNormalNS(), {600, 800});
}

// Anything but ".jpg" is decoded upright and written as JPEG on white.
TEST_F(ImportarTest, ReencodesOtherPicturesOnWhite) {
    // The clear ground is transparent black, so dropping the alpha channel without painting on
    // white first would leave black and fail the colour check.
    QImage transparente =
        marked({1000, 500}, QColor(0, 0, 0, 0), QRect(0, 0, 250, 125), kRojo, QImage::Format_ARGB32);
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        QSize tamano;
        QColor fondo;
    };
    const Caso casos[] = {
        {"girada.jpeg", jpegGirado(), {3000, 4000}, kAzul},
        {"transparente.png", encoded(transparente, "png"), {1000, 500}, Qt::white},
        // Decided by content: a PNG named ".jpg" is no JPEG to copy.
        {"png-llamada.jpg", encoded(transparente, "png"), {1000, 500}, Qt::white},
    };
    // A new record for each case keeps one picture's files from passing for the next one's.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        KRMMO* obra = nuevaObra();
        ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(url(saved(caso.nombre, caso.bytes))));
        const QByteArray original = leer(obra->fotoOriginalRuta());
        // FF D8 opens every JPEG stream, so a PNG copied unchanged under the new name would be
        // caught here.
        EXPECT_TRUE(original.startsWith("\xFF\xD8")) << "a JPEG";
        const QImage escrita = decodificada(obra->fotoOriginalRuta());
        ASSERT_EQ(escrita.size(), caso.tamano);
        EXPECT_TRUE(near(escrita.pixel(caso.tamano.width() / 10, caso.tamano.height() / 10), kRojo, 48));
        EXPECT_TRUE(
            near(escrita.pixel(caso.tamano.width() * 9 / 10, caso.tamano.height() * 9 / 10), caso.fondo, 48));
        const QImage mediana = decodificada(obra->fotoNormalRuta());
        // The cases are both portrait and landscape, so the limit is checked on whichever side is
        // longer: 3000 × 4000 becomes 600 × 800, and 1000 × 500 becomes 800 × 400.
        EXPECT_EQ(std::max(mediana.width(), mediana.height()), 800);
        EXPECT_TRUE(near(mediana.pixel(mediana.width() * 9 / 10, mediana.height() * 9 / 10), caso.fondo, 48));
        const QImage pequena = decodificada(obra->fotoMiniaturaRuta());
        EXPECT_EQ(std::max(pequena.width(), pequena.height()), 200);
    }
}

TEST_F(ImportarTest, DerivedFilesCarryTheStoredAdjustments) {
    KRMMO* obra = nuevaObra();
    ASSERT_TRUE(obra->generarYGrabarImagenOriginal(marcada({1600, 1200}), {}));
    // The adjustments are stored once the original is in place, and the two calls below then write
    // the derived files from both. One number is a double and the other a float, so either type
    // has to be understood.
    obra->setValue("fotoFiltroDiccionario", QVariantMap{{"rotacion", 90.0}, {"saturacion", 0.0f}});
    obra->generarYGrabarImagen(KRMMO::tipoFotoRuta::normal, 800);
    obra->generarYGrabarImagenMiniatura();

    for (const QString& ruta : {obra->fotoNormalRuta(), obra->fotoMiniaturaRuta()}) {
        SCOPED_TRACE(ruta.toStdString());
        const QImage imagen = decodificada(ruta);
        // A quarter turn makes 1600 × 1200 into 1200 × 1600, which fits the limits as 600 × 800
        // and 150 × 200. The end of the path tells which limit applies.
        ASSERT_EQ(imagen.height(), ruta.endsWith("mid.jpg") ? 800 : 200);
        EXPECT_EQ(imagen.width(), imagen.height() * 3 / 4);
        // Turned counter-clockwise, the marker is at the bottom left; without saturation red is a
        // lighter grey than blue.
        const QRgb marca = imagen.pixel(imagen.width() / 10, imagen.height() * 9 / 10);
        const QRgb fondo = imagen.pixel(imagen.width() * 9 / 10, imagen.height() / 10);
        for (const QRgb gris : {marca, fondo}) {
            // Grey means equal channels; the margin of 6 allows for the small colour shifts of
            // lossy JPEG coding.
            EXPECT_LE(std::abs(qRed(gris) - qBlue(gris)), 6);
            EXPECT_LE(std::abs(qRed(gris) - qGreen(gris)), 6);
        }
        EXPECT_GT(qGreen(marca), qGreen(fondo) + 30);
    }
    // The full-size photo keeps the picture as received.
    EXPECT_EQ(decodificada(obra->fotoOriginalRuta()).size(), QSize(1600, 1200));
}

// Whatever cannot be read as a picture is refused before anything of the record changes.
TEST_F(ImportarTest, RefusesWhatIsNoPictureAndKeepsThePhoto) {
    KRMMO* obra = nuevaObra();
    ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(
        url(saved("buena.jpg", encoded(marcada({64, 48}), "jpeg")))));
    // Taken after a good import, so there is a photo to lose: a call that reports failure but has
    // already written something shows up as a difference.
    const QList<QByteArray> antes = archivos(obra);
    const qint64 version = obra->versionImagen();

    const QByteArray jpeg = encoded(marcada({640, 480}), "jpeg", 90);
    struct Caso {
        const char* nombre;
        QByteArray bytes;
    };
    // The cases fail at different depths: a picture cut off halfway, text, no bytes at all, and
    // sizes too large to decode. At four bytes a pixel, 30000 × 30000 would need 3.6 GB.
    const Caso casos[] = {
        {"cortada.jpg", jpeg.left(jpeg.size() / 2)},
        {"texto.jpg", "Dear gallery, the invoice is attached."},
        {"vacia.jpg", {}},
        {"enorme.png", pngClaiming(30000, 30000)},
        {"enorme.jpg", withFrameSize(jpeg, 65000, 65000)},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        kit::Error error;
        EXPECT_FALSE(obra->importarImagenOriginalWithDesdeURL(url(saved(caso.nombre, caso.bytes)), &error));
        EXPECT_TRUE(error.isSet());
        EXPECT_EQ(archivos(obra), antes);
        EXPECT_EQ(obra->versionImagen(), version);
    }
    // A file that does not exist is refused like an unreadable one, here without passing an error
    // object, which is optional.
    EXPECT_FALSE(obra->importarImagenOriginalWithDesdeURL(
        url(testing_support::currentHome().tempFolder() + "/nada.jpg")));
    EXPECT_EQ(archivos(obra), antes);
}

TEST_F(ImportarTest, ANamedPhotoStaysWhenTheRefusedImportWouldReplaceIt) {
    KRMMO* obra = nuevaObra();
    obra->setValue("fotoNombre", QStringLiteral("propia.jpg"));
    EXPECT_FALSE(obra->importarImagenOriginalWithDesdeURL(url(saved("texto.jpg", "no picture"))));
    EXPECT_EQ(obra->value("fotoNombre").toString(), "propia.jpg");

    // A good import takes the standard name and leaves the named file alone.
    const QString nombrada = obra->fotoOriginalRuta();
    QFile::copy(saved("p.jpg", encoded(marcada({80, 60}), "jpeg")), nombrada);
    ASSERT_TRUE(
        obra->importarImagenOriginalWithDesdeURL(url(saved("nueva.png", encoded(marcada({90, 60}), "png")))));
    EXPECT_FALSE(obra->value("fotoNombre").isValid());
    EXPECT_TRUE(obra->fotoOriginalRuta().endsWith(" original.jpg"));
    EXPECT_TRUE(QFile::exists(nombrada));
}

TEST_F(ImportarTest, ImportingTheRecordsOwnPhotoKeepsIt) {
    KRMMO* obra = nuevaObra();
    const QByteArray bytes = encoded(marcada({120, 90}), "jpeg");
    ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(url(saved("propia.jpg", bytes))));
    // Source and destination are now the same file, so emptying or removing the destination before
    // the source is read would lose the photo.
    ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(obra->fotoOriginalURL()));
    EXPECT_EQ(leer(obra->fotoOriginalRuta()), bytes);
    // A picture already below the 800 limit keeps its size; it is not enlarged.
    EXPECT_EQ(decodificada(obra->fotoNormalRuta()).size(), QSize(120, 90));
}

// Decoded whole, a colour picture of this size needs twice Qt's default allocation limit.
TEST_F(ImportarTest, ImportsPhotosOfMoreThanSixtyMegapixels) {
    // 9000 × 7000 is 63 million pixels, or 252 million bytes at four bytes each.
    QImage grande(9000, 7000, QImage::Format_RGB32);
    grande.fill(QColor(90, 140, 60));
    for (const char* nombre : {"grande.jpg", "grande.png"}) {
        SCOPED_TRACE(nombre);
        KRMMO* obra = nuevaObra();
        ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(
            url(saved(nombre, encoded(grande, QByteArray(nombre).endsWith("jpg") ? "jpeg" : "png")))));
        // The shorter side is 7000 × 800 / 9000 = 622.2, stored as 622.
        EXPECT_EQ(decodificada(obra->fotoNormalRuta()).size(), QSize(800, 622));
    }
}

TEST_F(ImportarTest, PrefersAnExistingFileOnThePasteboardToItsImage) {
    KRMMO* obra = nuevaObra();
    const QByteArray bytes = encoded(marcada({300, 200}), "jpeg");
    QMimeData ambos;
    ambos.setUrls({url(saved("soltada.jpg", bytes))});
    // The image differs from the file in size, and the original must equal the file's bytes, so
    // using the image instead cannot go unnoticed.
    ambos.setImageData(marcada({50, 50}));
    ASSERT_TRUE(obra->importarImagenOriginalWithPasteboard(&ambos));
    EXPECT_EQ(leer(obra->fotoOriginalRuta()), bytes);

    // A URL of nothing falls through to the image data, as an image or as encoded bytes.
    QMimeData imagen;
    imagen.setUrls({url(testing_support::currentHome().tempFolder() + "/ya-no-esta.jpg")});
    imagen.setImageData(marcada({50, 40}));
    // The same record takes one import after another; the differing sizes, 50 × 40 and then 70 ×
    // 40, prove that each photo replaced the one before.
    ASSERT_TRUE(obra->importarImagenOriginalWithPasteboard(&imagen));
    EXPECT_EQ(decodificada(obra->fotoOriginalRuta()).size(), QSize(50, 40));

    QMimeData datos;
    datos.setData("image/png", encoded(marcada({70, 40}), "png"));
    ASSERT_TRUE(obra->importarImagenOriginalWithPasteboard(&datos));
    EXPECT_EQ(decodificada(obra->fotoOriginalRuta()).size(), QSize(70, 40));

    const QList<QByteArray> antes = archivos(obra);
    QMimeData nada;
    nada.setText("a title");
    QMimeData bomba;
    bomba.setData("image/png", pngClaiming(40000, 40000));
    // Text offers no picture and the other data declares 40000 × 40000 pixels; both must set the
    // error and leave the last good photo as it was.
    for (const QMimeData* rechazado : {&nada, &bomba}) {
        kit::Error error;
        EXPECT_FALSE(obra->importarImagenOriginalWithPasteboard(rechazado, &error));
        EXPECT_TRUE(error.isSet());
    }
    EXPECT_EQ(archivos(obra), antes);
}

} // namespace
