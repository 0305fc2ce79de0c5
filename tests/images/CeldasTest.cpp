/*
 * Checks how grid cells, centred table text and the photo view look and react. The cell background
 * and the text frame are tested as plain calculations on given values. The table delegate and the
 * photo view are judged by the pixels they produce, so the table must be on screen before it is
 * grabbed, while the photo view hands over its image directly.
 */
#include "ImageFixtures.h"
#include "StudioApp.h"

#include "images/ItemCelda.h"
#include "images/KRMCeldaTextoCentrada.h"
#include "images/KRMVistaFondoCelda.h"
#include "images/KRMVistaFoto.h"
#include "shell/KRMTema.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// A selected cell gets a thicker, stronger border and a faint fill. An unselected one has no fill
// colour at all, which nullopt expresses, as opposed to a fill with zero alpha.
TEST(ItemCelda, TheBackgroundShowsTheSelection) {
    const QPalette paleta;
    const QColor texto = paleta.color(QPalette::WindowText);
    struct Caso {
        bool seleccionada;
        double borde;
        double alfaBorde;
        std::optional<double> alfaFondo;
    };
    const Caso casos[] = {{true, 2.0, 0.55, 0.10}, {false, 1.0, 0.26, std::nullopt}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.seleccionada);
        KRMVistaFondoCelda fondo;
        fondo.setColorFondo(Qt::green); // a reused cell: the look replaces what was there
        ItemCelda::aplicarAspectoSeleccion(fondo, c.seleccionada, paleta);
        EXPECT_DOUBLE_EQ(fondo.anchoBorde(), c.borde);
        EXPECT_DOUBLE_EQ(fondo.radioEsquina(), 4.0);
        // Stops the test before the optional is dereferenced below.
        ASSERT_TRUE(fondo.colorBorde());
        // rgb() leaves out the alpha, so this compares the hue with the palette's text colour and
        // the next check compares the opacity.
        EXPECT_EQ(fondo.colorBorde()->rgb(), texto.rgb());
        // The tolerance absorbs rounding of the stored alpha: 0.55 in 8 bits is 140 / 255, about
        // 0.549.
        EXPECT_NEAR(fondo.colorBorde()->alphaF(), c.alfaBorde, 0.01);
        EXPECT_EQ(fondo.colorFondo().has_value(), c.alfaFondo.has_value());
        if (c.alfaFondo) {
            EXPECT_NEAR(fondo.colorFondo()->alphaF(), *c.alfaFondo, 0.01);
        }
    }
}

// The count must be exactly two. A third click in quick succession is left to the grid, like a
// first one.
TEST(ItemCelda, OnlyADoubleClickIsTakenFromTheGrid) {
    ItemCelda celda("ColeccionCelda");
    // Without a photo well (the collections grid) a double click does nothing and is not passed on.
    const std::pair<int, bool> casos[] = {{1, false}, {2, true}, {3, false}};
    for (const auto& [clics, tomado] : casos)
        EXPECT_EQ(celda.mouseDown(nullptr, 0, clics), tomado) << clics;
}

// The top margin is half the spare height in whole pixels: (28 - 16) / 2 = 6, while (17 - 16) / 2
// gives 0 and leaves the text at the frame's top, y = 40. Left edge and width are kept as they
// are.
TEST(KRMCeldaTextoCentrada, CentresOneLineInTheFrame) {
    const std::tuple<QRect, int, QRect> casos[] = {
        {QRect(0, 0, 100, 28), 16, QRect(0, 6, 100, 16)},
        {QRect(10, 40, 80, 17), 16, QRect(10, 40, 80, 16)},
        // A line taller than the frame fills it, and no more.
        {QRect(0, 0, 50, 12), 16, QRect(0, 0, 50, 12)},
    };
    for (const auto& [marco, linea, esperado] : casos)
        EXPECT_EQ(KRMCeldaTextoCentrada::marcoDelTexto(marco, linea), esperado);
}

TEST(KRMCeldaTextoCentrada, ASelectedRowDrawsNoHighlightColour) {
    QStandardItemModel modelo(3, 1);
    for (int i = 0; i < 3; ++i)
        modelo.setItem(i, new QStandardItem(QStringLiteral("Fila %1").arg(i)));
    QTableView tabla;
    QPalette paleta = tabla.palette();
    // Pure magenta serves as a marker: one such pixel in the selected row means the highlight
    // brush was painted.
    paleta.setColor(QPalette::Highlight, QColor(255, 0, 255));
    tabla.setPalette(paleta);
    tabla.setModel(&modelo);
    // The view does not take ownership of a delegate, so the table is passed as its parent to have
    // it deleted.
    tabla.setItemDelegate(new KRMCeldaTextoCentrada(&tabla));
    tabla.resize(200, 150);
    tabla.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabla));
    tabla.selectRow(1);
    // Grabs the viewport and not the whole table, because visualRect measures from the viewport's
    // corner, without the headers.
    const QImage imagen = tabla.viewport()->grab().toImage();
    const QRect fila = tabla.visualRect(modelo.index(1, 0));
    int magenta = 0;
    for (int x = fila.left(); x <= fila.right(); ++x)
        for (int y = fila.top(); y <= fila.bottom(); ++y)
            if (imagen.pixelColor(x, y) == QColor(255, 0, 255)) ++magenta;
    EXPECT_EQ(magenta, 0);
}

// One view goes through an empty URL, a missing file and a real one in turn. The first two must
// still give an image, only not a red one.
TEST(KRMVistaFoto, ShowsTheFileAtItsPixelSizeOrThePlaceholder) {
    testing_support::StudioApp app;
    KRMVistaFoto vista;
    vista.resize(120, 90);
    const QImage roja = image_fixtures::marked(QSize(800, 600), Qt::red, QRect(0, 0, 1, 1), Qt::red);
    const QString archivo = image_fixtures::saved("roja.jpg", image_fixtures::encoded(roja, "JPEG", 90));
    const std::pair<QUrl, bool> casos[] = {{QUrl(), false},
                                           {QUrl::fromLocalFile("/nonexistent/foto.jpg"), false},
                                           {QUrl::fromLocalFile(archivo), true}};
    for (const auto& [url, foto] : casos) {
        SCOPED_TRACE(url.toString().toStdString());
        vista.setFotoUrl(url);
        const QImage imagen = vista.imagenCG();
        ASSERT_FALSE(imagen.isNull());
        const bool esRoja =
            image_fixtures::near(imagen.pixel(imagen.width() / 2, imagen.height() / 2), Qt::red, 40);
        EXPECT_EQ(esRoja, foto);
        if (foto) {
            // The 800 × 600 file has the same 4:3 shape as the 120 × 90 view, so it fills the full
            // width: 120 pixels at a ratio of 1, 240 at 2.
            EXPECT_EQ(imagen.width(), int(std::ceil(120 * vista.devicePixelRatioF())));
        }
    }
}
