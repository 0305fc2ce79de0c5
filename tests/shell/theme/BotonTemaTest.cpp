/*
 * Tests the themed button by drawing it and looking at pixels. The fixture shows a 48 by 48 button
 * with a 32 by 32 icon and moves the real pointer on or off it; each test then grabs an image and
 * checks the lit glyph, the grey under the pointer or the border.
 */
#include "shell/KRMBotonTema.h"
#include "shell/KRMTema.h"

#include <QCursor>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Pixels close to the lit glyphs' colour, the theme's first primary.
int litPixels(const QImage& imagen) {
    const QColor lit = KRMTema().colorPrimario1().toQColor();
    int cuenta = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            // Each channel may differ by up to 23, which lets in slightly blended pixels at the
            // glyph's edges.
            if (std::abs(c.red() - lit.red()) < 24 && std::abs(c.green() - lit.green()) < 24 &&
                std::abs(c.blue() - lit.blue()) < 24)
                ++cuenta;
        }
    return cuenta;
}

class ThemedButton : public ::testing::Test {
protected:
    void SetUp() override {
        boton.setIconSize(QSize(32, 32));
        boton.resize(48, 48);
        boton.move(100, 100);
        boton.show();
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test draws a button that
        // never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&boton));
        apartarPuntero();
    }

    // Puts the pointer 200 pixels up and left of the button's corner. SetUp ends with it, so every
    // test starts without hover.
    void apartarPuntero() { QCursor::setPos(boton.mapToGlobal(QPoint(-200, -200))); }
    void ponerPunteroEncima() { QCursor::setPos(boton.mapToGlobal(boton.rect().center())); }
    QImage dibujo() { return boton.grab().toImage(); }

    KRMBotonTema boton;
};

TEST_F(ThemedButton, ShowsTheLitImageWhileSelected) {
    for (const char* nombre : {"Obra", "historia"}) {
        SCOPED_TRACE(nombre);
        boton.setNombreImagen(nombre);
        boton.setSeleccionado(false);
        EXPECT_EQ(litPixels(dibujo()), 0);
        boton.setSeleccionado(true);
        // More than 40 pixels, so a few stray ones of a similar colour do not pass for a lit
        // glyph.
        EXPECT_GT(litPixels(dibujo()), 40);
        boton.setSeleccionado(false);
        EXPECT_EQ(litPixels(dibujo()), 0);
    }
}

TEST_F(ThemedButton, TurnsGreyWhileThePointerIsOverIt) {
    // Sampled near the edge, where the icon does not reach.
    const QPoint muestra(3, boton.height() / 2);
    const QColor fuera = dibujo().pixelColor(muestra);
    // Two thirds of full scale is exactly 170 of 255, so the colour can be compared for equality
    // without a tolerance.
    const QColor grisClaro = QColor::fromRgbF(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0);
    EXPECT_NE(fuera, grisClaro);

    // No event loop runs between moving the pointer and drawing, so the button has to notice the
    // pointer by the time it is painted.
    ponerPunteroEncima();
    EXPECT_EQ(dibujo().pixelColor(muestra), grisClaro);

    apartarPuntero();
    EXPECT_EQ(dibujo().pixelColor(muestra), fuera);
}

TEST_F(ThemedButton, HasAThinLightGreyRoundedBorder) {
    const QImage imagen = dibujo();
    const QColor borde = imagen.pixelColor(boton.width() / 2, 0);
    // Compares the top edge with a point four pixels further in: the border must be darker than
    // the inside.
    EXPECT_LT(borde.lightness(), imagen.pixelColor(boton.width() / 2, 4).lightness());
    // The corner is rounded off: its outermost pixel keeps the background.
    EXPECT_EQ(imagen.pixelColor(0, 0), imagen.pixelColor(boton.width() / 2, 4));
}

} // namespace
