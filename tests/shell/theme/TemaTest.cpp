/*
 * Checks the values a KRMTema hands out: palette colours, fonts, border images, fitted rectangles
 * and placeholder images. Tables pair a name with a member pointer, so one loop can call the typed
 * getter and, for colours, fonts, borders and placeholders, compare it with what valueForKeyPath()
 * returns for the same name. The font tests change the application font before they build the
 * theme, since the theme's family follows it. The border tests tell a kept image from a redrawn
 * one by its cache key and look at single pixels to check its shape.
 */
#include "shell/KRMTema.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The name serves both as the trace text and as the key for valueForKeyPath(), so it must match
// the getter beside it.
struct PaletteCase {
    const char* nombre;
    const KRMTema::Color& (KRMTema::*color)() const;
    double hue, saturation, brightness;
    const char* hex;
};

// The hexadecimal texts are worked out by hand from the hue, saturation and brightness.
const PaletteCase kPalette[] = {
    {"colorPrimario0", &KRMTema::colorPrimario0, 1.0, 0.0, 1.0, "ffffff"},
    {"colorPrimario1", &KRMTema::colorPrimario1, 0.937, 1.0, 0.9, "e60057"},
    {"colorPrimario2", &KRMTema::colorPrimario2, 0.937, 1.0, 0.75, "bf0048"},
    {"colorPrimario3", &KRMTema::colorPrimario3, 0.937, 1.0, 0.5, "7f0030"},
    {"colorPrimario4", &KRMTema::colorPrimario4, 0.937, 1.0, 0.4, "660026"},
    {"colorPrimario5", &KRMTema::colorPrimario5, 0.937, 1.0, 0.3, "4c001d"},
    {"colorPrimario6", &KRMTema::colorPrimario6, 0.937, 1.0, 0.1, "190009"},
    {"colorSecundario0", &KRMTema::colorSecundario0, 0.937, 0.0, 1.0, "ffffff"},
    {"colorSecundario1", &KRMTema::colorSecundario1, 0.937, 0.0, 0.9, "e6e6e6"},
    {"colorSecundario2", &KRMTema::colorSecundario2, 0.937, 0.0, 0.75, "bfbfbf"},
    {"colorSecundario3", &KRMTema::colorSecundario3, 0.937, 0.0, 0.5, "7f7f7f"},
    {"colorSecundario4", &KRMTema::colorSecundario4, 0.937, 0.0, 0.4, "666666"},
    {"colorSecundario5", &KRMTema::colorSecundario5, 0.937, 0.0, 0.3, "4c4c4c"},
    {"colorSecundario6", &KRMTema::colorSecundario6, 0.937, 0.0, 0.2, "333333"},
    {"colorEspecial0", &KRMTema::colorEspecial0, 0.0, 1.0, 1.0, "ff0000"},
    {"colorEspecial1", &KRMTema::colorEspecial1, 0.0, 0.75, 0.75, "bf2f2f"},
};

// Each colour is read in four ways: its stored components, its hexadecimal text, its red, green
// and blue parts, and its value by key.
TEST(ThemePalette, KeepsTheExactComponentsAndGivesTheirRgb) {
    const KRMTema tema;
    for (const auto& c : kPalette) {
        SCOPED_TRACE(c.nombre);
        const KRMTema::Color& color = (tema.*c.color)();
        // The components are compared exactly, so the theme has to keep the doubles as given. A
        // trip through QColor, which stores 16-bit integers, would round 0.937 and fail.
        EXPECT_EQ(color.hue, c.hue);
        EXPECT_EQ(color.saturation, c.saturation);
        EXPECT_EQ(color.brightness, c.brightness);
        EXPECT_EQ(color.alpha, 1.0);
        // The expected texts fit a channel scaled by just under 256 with the fraction dropped: 0.5
        // gives 127.99, so 7f, and 0.9 gives 230.4, so e6. A scale of 255 would give 229.5 and e5
        // instead.
        EXPECT_EQ(KRMTema::valorHexadecimalDeUnNSColor(color), c.hex);
        const auto [rojo, verde, azul] = color.rgb();
        const QColor qcolor = color.toQColor();
        // QColor rounds a channel to steps of 1/65535, about 0.000015, so the tolerance of 0.0001
        // lets that through and little more.
        EXPECT_NEAR(qcolor.redF(), rojo, 1e-4);
        EXPECT_NEAR(qcolor.greenF(), verde, 1e-4);
        EXPECT_NEAR(qcolor.blueF(), azul, 1e-4);
        EXPECT_EQ(qcolor.alphaF(), 1.0);
        EXPECT_EQ(tema.valueForKeyPath(c.nombre).value<QColor>(), color.toQColor());
    }
}

TEST(ThemePalette, HexadecimalTextCutsTheFractionAway) {
    EXPECT_EQ(KRMTema::valorHexadecimalDeUnNSColor(KRMTema::Color{0.0, 0.0, 1.0, 1.0}), "ffffff");
    EXPECT_EQ(KRMTema::valorHexadecimalDeUnNSColor(KRMTema::Color{0.0, 0.0, 0.0, 1.0}), "000000");
    EXPECT_EQ(KRMTema::valorHexadecimalDeUnNSColor(KRMTema::Color{0.0, 0.0, 0.5, 1.0}), "7f7f7f");
    EXPECT_EQ(KRMTema::valorHexadecimalDeUnNSColor(QColor(Qt::white)), "ffffff");
    // Whole 8-bit channels must come back unchanged: 0xab is 171, and 171 / 255 scaled by just
    // under 256 is 171.67, which is cut to 171 again.
    EXPECT_EQ(KRMTema::valorHexadecimalDeUnNSColor(QColor::fromRgb(0x12, 0xab, 0x07)), "12ab07");
    // An invalid QColor has no colour of its own and reads as black.
    EXPECT_EQ(KRMTema::valorHexadecimalDeUnNSColor(QColor()), "000000");
}

struct FontCase {
    const char* nombre;
    const QFont& (KRMTema::*fuente)() const;
    qreal puntos;
};

const FontCase kFonts[] = {
    {"fuenteTitulo1", &KRMTema::fuenteTitulo1, 36},
    {"fuenteTitulo2", &KRMTema::fuenteTitulo2, 20},
    {"fuenteSubtitulo1", &KRMTema::fuenteSubtitulo1, 14},
    {"fuenteSubtitulo2", &KRMTema::fuenteSubtitulo2, 14},
    {"fuenteCuerpo1", &KRMTema::fuenteCuerpo1, 11},
    {"fuenteCuerpo2", &KRMTema::fuenteCuerpo2, 11},
    {"fuenteEpigrafe1", &KRMTema::fuenteEpigrafe1, 9},
    {"fuenteEpigrafe2", &KRMTema::fuenteEpigrafe2, 9},
};

// Checks the eight fonts against one expected family. The theme must have been built while the
// wanted application font was set, so callers create it in the call itself.
void expectScaleInFamily(const KRMTema& tema, const QString& familia) {
    for (const auto& c : kFonts) {
        SCOPED_TRACE(c.nombre);
        const QFont& fuente = (tema.*c.fuente)();
        EXPECT_EQ(fuente.pointSizeF(), c.puntos);
        EXPECT_EQ(fuente.weight(), QFont::Bold);
        EXPECT_TRUE(QFontInfo(fuente).bold());
        EXPECT_EQ(fuente.family(), familia);
        // QFont tells what was asked for and QFontInfo what the system matched. Checking both
        // means the theme has to name a family that really resolves, not one that is silently
        // replaced when drawn.
        EXPECT_EQ(QFontInfo(fuente).family(), familia);
        EXPECT_EQ(tema.valueForKeyPath(c.nombre).value<QFont>(), fuente);
    }
}

// Sets the application font for one test and puts the old one back.
class WithApplicationFont {
public:
    // The old font is read in the initialiser, before the body replaces it; the other way round
    // the destructor would put back the test's own font.
    explicit WithApplicationFont(const QFont& font)
        : saved_(QApplication::font()) {
        QApplication::setFont(font);
    }
    ~WithApplicationFont() { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

// The family behind "Sans Serif" differs from one machine to the next, so the expected name is
// looked up here rather than written out.
QString resolvedSans() {
    QFont sans(QStringLiteral("Sans Serif"));
    sans.setStyleHint(QFont::SansSerif);
    return QFontInfo(sans).family();
}

TEST(ThemeTypeScale, FollowsTheSystemFontWhenItIsInstalled) {
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Serif")))
        GTEST_SKIP() << "DejaVu Serif is not installed";
    // The object needs a name: an unnamed temporary would put the old font back at the end of this
    // statement, before the theme is built.
    const WithApplicationFont serif(QFont(QStringLiteral("DejaVu Serif")));
    expectScaleInFamily(KRMTema(), QStringLiteral("DejaVu Serif"));
}

TEST(ThemeTypeScale, FallsBackToTheSansFamilyWhenTheSystemFontIsMissing) {
    const WithApplicationFont missing(QFont(QStringLiteral("Quirelo Missing Family")));
    const QString sans = resolvedSans();
    // Without an installed sans family the fallback has nothing to resolve to, so the comparison
    // below would prove nothing.
    ASSERT_TRUE(QFontDatabase::hasFamily(sans));
    expectScaleInFamily(KRMTema(), sans);
}

// Joins a border's getter and setter with the getter of the palette colour its line should have.
struct BorderCase {
    const char* nombre;
    KRMTema::ImagenBorde (KRMTema::*leer)() const;
    void (KRMTema::*poner)(const KRMTema::ImagenBorde&);
    const KRMTema::Color& (KRMTema::*trazo)() const;
};

// The colour's number does not follow from the border's: primary borders 0 to 2 use primary
// colours 3 to 5, while secondary borders 0 to 2 use secondary colours 1, 3 and 5.
const BorderCase kBorders[] = {
    {"bordePrimario0", &KRMTema::bordePrimario0, &KRMTema::setBordePrimario0, &KRMTema::colorPrimario3},
    {"bordePrimario1", &KRMTema::bordePrimario1, &KRMTema::setBordePrimario1, &KRMTema::colorPrimario4},
    {"bordePrimario2", &KRMTema::bordePrimario2, &KRMTema::setBordePrimario2, &KRMTema::colorPrimario5},
    {"bordeSecundario0", &KRMTema::bordeSecundario0, &KRMTema::setBordeSecundario0,
     &KRMTema::colorSecundario1},
    {"bordeSecundario1", &KRMTema::bordeSecundario1, &KRMTema::setBordeSecundario1,
     &KRMTema::colorSecundario3},
    {"bordeSecundario2", &KRMTema::bordeSecundario2, &KRMTema::setBordeSecundario2,
     &KRMTema::colorSecundario5},
};

// The image is 25 x 25 points drawn at twice that; row 25 of its pixels crosses its middle.
void expectRoundedBorderIn(const KRMTema::ImagenBorde& borde, const QColor& trazo) {
    const QImage& imagen = borde.imagen;
    ASSERT_FALSE(imagen.isNull());
    EXPECT_EQ(imagen.deviceIndependentSize(), QSizeF(25, 25));
    // Insets of 12 on both sides of 25 points leave a strip one point wide in the middle, the part
    // that can stretch without distorting the corners.
    EXPECT_EQ(borde.capInsets, QMargins(12, 12, 12, 12));
    // The image is 50 pixels wide, two to a point. Points 4 to 5 are therefore pixels 8 and 9 on
    // the left, and 41 and 40 on the right.
    const int medio = imagen.height() / 2;
    // The line is centred on the 4-point inset, but only its inner half (4 to 5 points) shows.
    for (const int x : {8, 9, imagen.width() - 9, imagen.width() - 10}) {
        SCOPED_TRACE(x);
        const QColor pixel = imagen.pixelColor(x, medio);
        EXPECT_EQ(pixel.alpha(), 255);
        EXPECT_NEAR(pixel.red(), trazo.red(), 1);
        EXPECT_NEAR(pixel.green(), trazo.green(), 1);
        EXPECT_NEAR(pixel.blue(), trazo.blue(), 1);
    }
    // Pixels 6, 7 and 42 lie where the line's outer half would be, 10 is just inside the line, and
    // 0 and 25 are the edge and the centre. All must be fully transparent.
    for (const int x : {0, 6, 7, 10, medio, imagen.width() - 8})
        EXPECT_EQ(imagen.pixelColor(x, medio).alpha(), 0) << "x " << x;
    // Pixel (9, 9) lies in the band of both the left and the top line, so a square corner would
    // paint it.
    EXPECT_EQ(imagen.pixelColor(9, 9).alpha(), 0) << "the corner is rounded";
}

TEST(ThemeBorderImages, AreRoundedLinesInTheirPaletteColour) {
    const KRMTema tema;
    for (const auto& c : kBorders) {
        SCOPED_TRACE(c.nombre);
        expectRoundedBorderIn((tema.*c.leer)(), (tema.*c.trazo)().toQColor());
    }
}

TEST(ThemeBorderImages, AreMadeOnceAndReplacedWhenSet) {
    KRMTema tema;
    for (const auto& c : kBorders) {
        SCOPED_TRACE(c.nombre);
        // Copies of a QImage that share their pixels have the same cache key, so an equal key on
        // the second read shows that the border was not drawn again.
        const qint64 primera = (tema.*c.leer)().imagen.cacheKey();
        EXPECT_EQ((tema.*c.leer)().imagen.cacheKey(), primera);
        EXPECT_EQ(tema.valueForKeyPath(c.nombre).value<QImage>().cacheKey(), primera);

        // The replacement is red, a colour none of the six borders uses, and is drawn by the same
        // theme.
        const KRMTema::ImagenBorde otra = tema.bordeParaColor(tema.colorEspecial0());
        (tema.*c.poner)(otra);
        EXPECT_EQ((tema.*c.leer)().imagen.cacheKey(), otra.imagen.cacheKey());
    }
}

TEST(ThemeBorderImages, ForAColourAreNewEveryTime) {
    const KRMTema tema;
    const KRMTema::ImagenBorde una = tema.bordeParaColor(tema.colorEspecial0());
    const KRMTema::ImagenBorde otra = tema.bordeParaColor(tema.colorEspecial0());
    // The keys differ because the image is drawn anew, while the comparison by pixels below still
    // finds both the same.
    EXPECT_NE(una.imagen.cacheKey(), otra.imagen.cacheKey());
    EXPECT_EQ(una.imagen, otra.imagen);
    expectRoundedBorderIn(una, Qt::red);
}

struct FitCase {
    QSizeF size;
    QRectF destino;
    QRectF centrado, escalado;
};

// 100 x 50 in 400 x 400 is centred at (400 - 100) / 2 = 150 and (400 - 50) / 2 = 175, and scaled
// by 4 to 400 x 200. 800 x 600 does not fit, so centring shrinks it by half as scaling does. 3 x 2
// in 10 x 10 is centred from 3.5 to 6.5 across, which widens to 3 to 7.
const FitCase kFits[] = {
    {{100, 50}, {0, 0, 400, 400}, {150, 175, 100, 50}, {0, 100, 400, 200}},
    {{800, 600}, {0, 0, 400, 400}, {0, 50, 400, 300}, {0, 50, 400, 300}},
    {{50, 100}, {0, 0, 400, 400}, {175, 150, 50, 100}, {100, 0, 200, 400}},
    {{100, 50}, {10, 20, 400, 400}, {160, 195, 100, 50}, {10, 120, 400, 200}},
    // Fractional edges widen to whole numbers.
    {{3, 2}, {0, 0, 10, 10}, {3, 4, 4, 2}, {0, 1, 10, 8}},
    // Nothing to keep the proportions of: an empty rectangle at the centre, never NaN.
    {{0, 50}, {0, 0, 400, 400}, {200, 200, 0, 0}, {200, 200, 0, 0}},
    {{100, 0}, {10, 10, 40, 40}, {30, 30, 0, 0}, {30, 30, 0, 0}},
};

TEST(ThemeFitting, KeepsProportionsAndCentres) {
    for (const auto& c : kFits) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        EXPECT_EQ(KRMTema::centrarSize(c.size, c.destino), c.centrado);
        EXPECT_EQ(KRMTema::escalarSize(c.size, c.destino), c.escalado);
        // The overload that takes a size has no origin, so its result can match only when the
        // destination starts at (0, 0).
        if (c.destino.topLeft().isNull()) {
            EXPECT_EQ(KRMTema::centrarSize(c.size, c.destino.size()), c.centrado);
        }
    }
}

struct PlaceholderCase {
    const char* nombre;
    QImage (KRMTema::*leer)() const;
};

const PlaceholderCase kPlaceholders[] = {
    {"noFoto", &KRMTema::noFoto},
    {"noFotoDrag", &KRMTema::noFotoDrag},
    {"noItem", &KRMTema::noItem},
};

TEST(ThemePlaceholders, AreACopyOfTheirOwnForEveryCaller) {
    const KRMTema tema;
    for (const auto& c : kPlaceholders) {
        SCOPED_TRACE(c.nombre);
        QImage primera = (tema.*c.leer)();
        ASSERT_FALSE(primera.isNull());
        EXPECT_EQ(primera.size(), QSize(512, 512));
        // A second copy is taken before the first is painted over, as the reference for what later
        // callers must still get.
        const QImage original = (tema.*c.leer)();

        // A caller that resizes or paints over its copy leaves every other copy as it was.
        primera.fill(Qt::red);
        primera = primera.scaled(100, 100);
        const QImage despues = (tema.*c.leer)();
        EXPECT_EQ(despues.size(), QSize(512, 512));
        EXPECT_EQ(despues, original);
        // A new theme is asked as well, so damage to pixels shared between themes would show too.
        EXPECT_EQ(KRMTema().valueForKeyPath(c.nombre).value<QImage>(), original);
    }
}

TEST(ThemePlaceholders, DifferFromEachOther) {
    const KRMTema tema;
    // Three comparisons cover all pairs, so two placeholders loaded from the same picture would be
    // caught.
    EXPECT_NE(tema.noFoto(), tema.noFotoDrag());
    EXPECT_NE(tema.noFoto(), tema.noItem());
    EXPECT_NE(tema.noFotoDrag(), tema.noItem());
}

TEST(ThemeKeyValueCoding, AnUnknownKeyIsAbsent) {
    // The primary colours stop at 6, so this key is well formed but names nothing; the answer is
    // an invalid QVariant, not a default colour.
    EXPECT_FALSE(KRMTema().valueForKeyPath(QStringLiteral("colorPrimario7")).isValid());
}

} // namespace
