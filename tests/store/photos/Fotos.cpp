/*
 * Starts the program for the photo tests and gives them records, pictures and readers for the
 * files on disk. Tests take the bytes with archivos before an action and compare them afterwards,
 * while decodificada serves those that look at pixels. A missing file reads as empty bytes, so
 * absence is compared in the same way.
 */
#include "Fotos.h"

#include "ImageFixtures.h"
#include "TempHome.h"

#include "kit/data/Context.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <unistd.h>

namespace photos_tests {

const QColor kRojo(255, 0, 0);
const QColor kAzul(0, 0, 255);

void Fotos::SetUp() {
    app.launchAndSeed();
    // Closes the launch's step, so that a test's first undo does not reach the seeded data.
    app.endEvent();
}

KRMMO* Fotos::nuevaObra() {
    auto* obra = dynamic_cast<KRMMO*>(app.context().insertNewObject(QStringLiteral("Obras")));
    EXPECT_NE(obra, nullptr);
    return obra;
}

QList<QByteArray> Fotos::archivos(const KRMMO* registro) {
    return {leer(registro->fotoMiniaturaRuta()), leer(registro->fotoNormalRuta()),
            leer(registro->fotoOriginalRuta())};
}

QString Fotos::carpetaPrivada() {
    return testing_support::currentHome().dataFolder() + QStringLiteral("/resguardos");
}

QString Fotos::carpetaReemplazos() {
    return carpetaPrivada() + QStringLiteral("/Quirelo");
}

QStringList Fotos::respaldos(const QString& carpeta) {
    QStringList nombres = QDir(carpeta).entryList({QStringLiteral("KRM_resguardo_*")}, QDir::Files);
    // Sorting by text would put 13 before 4.
    const auto numero = [](const QString& nombre) {
        return nombre.mid(int(qstrlen("KRM_resguardo_"))).section(u'.', 0, 0).toLongLong();
    };
    std::sort(nombres.begin(), nombres.end(),
              [&](const QString& a, const QString& b) { return numero(a) < numero(b); });
    return nombres;
}

QByteArray leer(const QString& ruta) {
    if (ruta.isEmpty()) return {};
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

QImage decodificada(const QString& ruta) {
    QImageReader lector(ruta);
    // Off by default in Qt; without it a turned photo would come back as stored, not upright.
    lector.setAutoTransform(true);
    return lector.read();
}

QImage marcada(const QSize& tamano) {
    return image_fixtures::marked(tamano, kAzul, QRect(0, 0, tamano.width() / 4, tamano.height() / 4), kRojo);
}

} // namespace photos_tests
