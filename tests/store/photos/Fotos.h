#pragma once

#include "StudioApp.h"

#include "store/KRMMO.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace photos_tests {

// The program after its first run, with a record that carries photos and the means to look at its
// files.
class Fotos : public testing::Test {
protected:
    void SetUp() override;

    KRMMO* nuevaObra();
    // The record's three files, as bytes (empty when a file is missing): low, mid, original.
    static QList<QByteArray> archivos(const KRMMO* registro);
    // The private folder the backups go to, and its subfolder for replaced photos.
    static QString carpetaPrivada();
    static QString carpetaReemplazos();
    // The backup file names in `carpeta`, sorted by number.
    static QStringList respaldos(const QString& carpeta);

    testing_support::StudioApp app;
};

QByteArray leer(const QString& ruta);
QImage decodificada(const QString& ruta);

// A picture with a red square at its top left on blue.
QImage marcada(const QSize& tamano);
extern const QColor kRojo;
extern const QColor kAzul;

} // namespace photos_tests
