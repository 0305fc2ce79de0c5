/*
 * Checks what two report text blocks paint, by drawing their backgrounds on a raster and measuring
 * the marks. pintado() converts the painted pixels back to points, so a test can compare its
 * answer directly with the frame it passed in.
 */
#include "reports/QORTextBlockImagen.h"
#include "reports/QORTextBlockLinea.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// Draws the block's background on white paper at 4 pixels a point, and answers the box of what
// it painted, in points.
QRectF pintado(const kit::text::TextBlock& bloque, const QRectF& marco) {
    QImage papel(1600, 400, QImage::Format_RGB32);
    papel.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter pintor(&papel);
        pintor.scale(4, 4);
        bloque.drawBackground(pintor, marco);
    }
    QRect caja;
    for (int y = 0; y < papel.height(); ++y)
        for (int x = 0; x < papel.width(); ++x)
            if (papel.pixel(x, y) != qRgb(255, 255, 255)) caja |= QRect(x, y, 1, 1);
    return caja.isNull() ? QRectF()
                         : QRectF(caja.x() / 4.0, caja.y() / 4.0, caja.width() / 4.0, caja.height() / 4.0);
}

TEST(BloquesDeTexto, LaImagenSeAjustaYCentraEnElBloque) {
    kit::text::TextBlock archivado;
    QORTextBlockImagen bloque(archivado);
    EXPECT_TRUE(pintado(bloque, QRectF(10, 10, 100, 50)).isNull()); // no picture: nothing
    QImage rojo(400, 400, QImage::Format_RGB32);
    rojo.fill(Qt::red);
    bloque.imagen = kit::text::Image(rojo);
    // A square picture in a frame of 100 by 50 is limited by the height, so it becomes 50 by 50
    // and starts at x = 10 + (100 - 50) / 2 = 35.
    EXPECT_EQ(pintado(bloque, QRectF(10, 10, 100, 50)), QRectF(35, 10, 50, 50));
    bloque.imagen = kit::text::Image(QImage(4, 4, QImage::Format_RGB32), QSizeF(0, 4));
    EXPECT_TRUE(pintado(bloque, QRectF(10, 10, 100, 50)).isNull()); // no area: no picture
}

TEST(BloquesDeTexto, LaLineaEsDeUnCuartoDePuntoYTodoElAncho) {
    kit::text::TextBlock archivado;
    // Sizes unlike the line's own, to show that the constructor replaces what was archived.
    archivado.width = kit::text::TextBlock::Dimension{40, kit::text::TextBlock::Unit::Absolute};
    archivado.height = kit::text::TextBlock::Dimension{12, kit::text::TextBlock::Unit::Absolute};
    const QORTextBlockLinea linea(archivado);
    EXPECT_EQ(linea.height, (kit::text::TextBlock::Dimension{0.25, kit::text::TextBlock::Unit::Absolute}));
    EXPECT_EQ(linea.width, (kit::text::TextBlock::Dimension{100, kit::text::TextBlock::Unit::Percentage}));
    EXPECT_EQ(pintado(linea, QRectF(5, 10, 300, 0.25)), QRectF(5, 10, 300, 0.25));
    // Centred in a taller block: from 20 + 10 - 0.125, one pixel of the paper high.
    const QRectF centrada = pintado(linea, QRectF(5, 20, 300, 20));
    // 29.875 points is 119.5 pixels, halfway between two rows, so the mark may fall on either one.
    // The tolerance is one pixel.
    EXPECT_NEAR(centrada.y(), 29.875, 0.25);
    EXPECT_EQ(centrada.height(), 0.25);
    EXPECT_EQ(centrada.width(), 300);
}

} // namespace
