#include "Fotos.h"

#include "ImageFixtures.h"
#include "TempHome.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QImageWriter>
#include <QPainter>

#include <string>

using namespace photos_tests;
using namespace image_fixtures;

namespace {

using FotosRealesTest = Fotos;

// Stored 1000 × 750. A photo that is stored turned (orientation 6) has its marker at the stored
// bottom left, so that upright, as every other photo, it shows at the top left. A transparent photo
// is transparent on its right half.
constexpr QSize kGuardada(1000, 750);
const QColor kMarca(230, 20, 20);

QImage foto(const QColor& fondo, const QColorSpace& espacio, bool girada, bool transparente,
            QImage::Format formato = QImage::Format_ARGB32) {
    const QRect marca = girada ? QRect(0, 600, 150, 150) : QRect(0, 0, 150, 150);
    QImage imagen = marked(kGuardada, fondo, marca, kMarca, formato);
    if (transparente) {
        QPainter pintor(&imagen);
        pintor.setCompositionMode(QPainter::CompositionMode_Source);
        pintor.fillRect(QRect(500, 0, 500, 750), Qt::transparent);
    }
    imagen.setColorSpace(espacio);
    return imagen;
}

QByteArray tiffGirada(const QImage& imagen) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, "tiff");
    escritor.setTransformation(QImageIOHandler::TransformationRotate90);
    escritor.write(imagen);
    return bytes;
}

struct Caso {
    const char* nombre;
    QByteArray bytes;
    QColor fondo; // as sRGB shows it, on white where the photo has alpha
    bool girada;
    bool transparente;
    int tolerancia;
};

std::vector<Caso> casos() {
    const QColorSpace p3(QColorSpace::DisplayP3);
    const QColorSpace adobe(QColorSpace::AdobeRgb);
    const QColor calido(200, 100, 50);
    const QColor verde(60, 160, 90);
    const QColor amarillo(255, 255, 0, 132);
    return {
        {"iPhone.jpg",
         withOrientation(encoded(foto(calido, p3, true, false, QImage::Format_RGB32), "jpeg", 92), 6),
         p3InSRgb(calido), true, false, 5},
        {"camara.jpg", encoded(foto(verde, adobe, false, false, QImage::Format_RGB32), "jpeg", 92),
         adobeInSRgb(verde), false, false, 5},
        {"iPhone.heic", heic(foto(calido, p3, true, false, QImage::Format_RGB32), {.orientation = 6}),
         p3InSRgb(calido), true, false, 6},
        // 255, 255, 0 at alpha 132 over white.
        {"amarillo-16.png", encoded(foto(amarillo, {}, false, true, QImage::Format_RGBA64), "png"),
         QColor(255, 255, 123), false, true, 5},
        {"transparente-p3.png", encoded(foto(calido, p3, false, true), "png"), p3InSRgb(calido), false, true,
         5},
        {"girada.png",
         pngWithOrientation(encoded(foto(calido, {}, true, false, QImage::Format_RGB32), "png"), 6), calido,
         true, false, 5},
        {"escaneo.tif", tiffGirada(foto(calido, p3, true, false, QImage::Format_RGB32)), p3InSRgb(calido),
         true, false, 5},
        {"web.webp", encoded(foto(calido, p3, false, false, QImage::Format_RGB32), "webp", 95),
         p3InSRgb(calido), false, false, 6},
    };
}

// What a person should see: the marker top left, the colour as it shows in sRGB, white where the
// photo was transparent.
QImage referencia(const Caso& caso, const QSize& tamano) {
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(caso.fondo);
    QPainter pintor(&imagen);
    const int lado = std::min(tamano.width(), tamano.height()) / 5;
    pintor.fillRect(QRect(0, 0, lado, lado), kMarca);
    if (caso.transparente)
        pintor.fillRect(QRect(tamano.width() / 2, 0, tamano.width(), tamano.height()), Qt::white);
    return imagen;
}

void esperarComoReferencia(const QImage& imagen, const Caso& caso) {
    const QSize tamano = caso.girada ? kGuardada.transposed() : kGuardada;
    ASSERT_EQ(imagen.size(), tamano.scaled(imagen.size(), Qt::KeepAspectRatio)) << "upright";
    const int ancho = imagen.width();
    const int alto = imagen.height();
    const QRgb marca = imagen.pixel(ancho / 20, ancho / 20);
    EXPECT_GT(qRed(marca), 180);
    EXPECT_LT(qGreen(marca), 80);
    const QRgb fondo = imagen.pixel(ancho / 4, alto * 3 / 4);
    EXPECT_TRUE(near(fondo, caso.fondo, caso.tolerancia))
        << qRed(fondo) << "," << qGreen(fondo) << "," << qBlue(fondo) << " against "
        << caso.fondo.name().toStdString();
    const QRgb derecha = imagen.pixel(ancho * 3 / 4, alto / 2);
    EXPECT_TRUE(near(derecha, caso.transparente ? QColor(Qt::white) : caso.fondo, caso.tolerancia))
        << qRed(derecha) << "," << qGreen(derecha) << "," << qBlue(derecha);
}

// Phones, cameras and scanners write wide colour, many formats and turned pictures: the derived
// files show every one upright, in sRGB, on white; a JPEG is kept byte for byte.
TEST_F(FotosRealesTest, DerivedFilesShowThePhotoAsItLooks) {
    QList<QList<QImage>> hoja;
    for (const Caso& caso : casos()) {
        SCOPED_TRACE(caso.nombre);
        KRMMO* obra = nuevaObra();
        kit::Error error;
        ASSERT_TRUE(obra->importarImagenOriginalWithDesdeURL(
            QUrl::fromLocalFile(saved(caso.nombre, caso.bytes)), &error))
            << error.description.toStdString();
        if (QString::fromLatin1(caso.nombre).endsWith(".jpg")) {
            EXPECT_EQ(leer(obra->fotoOriginalRuta()), caso.bytes);
        }

        const QImage mediana = decodificada(obra->fotoNormalRuta());
        const QImage pequena = decodificada(obra->fotoMiniaturaRuta());
        EXPECT_EQ(std::max(mediana.width(), mediana.height()), 800);
        EXPECT_EQ(std::max(pequena.width(), pequena.height()), 200);
        esperarComoReferencia(mediana, caso);
        esperarComoReferencia(pequena, caso);
        hoja.append({referencia(caso, mediana.size()), mediana, pequena});
    }

    // With QUIRELO_SHOTS set to a folder, a sheet of every photo's reference, mid and small file.
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (carpeta.isEmpty()) return;
    constexpr int kFila = 220;
    QImage lamina(3 * (kFila + 10), int(hoja.size()) * (kFila + 10), QImage::Format_RGB32);
    lamina.fill(QColor(90, 90, 90));
    QPainter pintor(&lamina);
    for (int fila = 0; fila < hoja.size(); ++fila)
        for (int columna = 0; columna < 3; ++columna)
            pintor.drawImage(
                QPoint(columna * (kFila + 10), fila * (kFila + 10)),
                hoja[fila][columna].scaled(kFila, kFila, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pintor.end();
    QDir().mkpath(carpeta);
    lamina.save(carpeta + "/fotos-reales.png");
}

} // namespace
