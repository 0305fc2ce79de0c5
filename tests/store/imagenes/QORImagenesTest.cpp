/*
 * Checks how pictures are read from URLs and how a filter dictionary changes them, through the
 * functions of QORImagenes. The reading tests write a picture to disk with saved and pass its file
 * URL, so they cover decoding, orientation and size bounds together. The filter tests skip the
 * disk: they build a small picture in memory, pass it with a QVariantMap and compare single pixels
 * or whole pictures. A failed read is a null QImage, so the table loops assert the size before
 * they sample a pixel.
 */
#include "store/QORImagenes.h"

#include "kit/data/Decimal.h"

#include "ImageFixtures.h"
#include "TempHome.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

using namespace image_fixtures;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

QUrl urlOf(const QString& path) {
    return QUrl::fromLocalFile(path);
}

// One flat colour, so that the single pixel a test samples stands for the whole picture; the
// unequal sides show whether a result kept its shape.
QImage filled(const QColor& colour) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

// A camera held upright stores 4000 × 3000 and tags orientation 6; the marker is at the stored bottom
// left, which is the top left once upright.
TEST(QORImagenes, ReadsAPortraitPhotoUpright) {
    const QImage stored = marked({4000, 3000}, kBlue, QRect(0, 2400, 600, 600), kRed);
    const QUrl url = urlOf(saved("portrait.jpg", withOrientation(encoded(stored, "jpeg", 80), 6)));

    struct Case {
        const char* what;
        QImage image;
        QSize size;
    };
    // The longer side takes the bound and the other follows: 3000 × 4000 under 200 is scaled by
    // 1/20 to 150 × 200. A bound of 200.7 must drop its fraction, as rounding up would give a
    // height of 201.
    const Case cases[] = {
        {"whole", QORImagenes::imagenCGDesdeURL(url), {3000, 4000}},
        {"bounded by 200", QORImagenes::miniaturaCGDesdeURL(url, 200), {150, 200}},
        {"bounded by 200.7", QORImagenes::miniaturaCGDesdeURL(url, 200.7), {150, 200}},
        {"bounded by 800", QORImagenes::miniaturaCGDesdeURL(url, 800), {600, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.image.size(), c.size);
        // The marker spans 600 of 3000 across and 600 of 4000 down, so a point a twentieth in from
        // the top left is inside it at each scale, and the opposite point is background. The
        // tolerance of 40 leaves room for JPEG loss.
        EXPECT_TRUE(near(c.image.pixel(c.size.width() / 20, c.size.height() / 20), kRed, 40));
        EXPECT_TRUE(near(c.image.pixel(c.size.width() * 19 / 20, c.size.height() * 19 / 20), kBlue, 40));
    }
}

TEST(QORImagenes, AnswersNothingForWhatIsNoPicture) {
    const QString home = testing_support::currentHome().tempFolder();
    const QUrl cases[] = {
        urlOf(home + "/missing.jpg"),
        urlOf(saved("notes.jpg", "not a picture")),
        urlOf(home),
        QUrl("https://example.com/photo.jpg"),
        QUrl(),
    };
    for (const QUrl& url : cases) {
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_TRUE(QORImagenes::imagenCGDesdeURL(url).isNull());
        EXPECT_TRUE(QORImagenes::miniaturaCGDesdeURL(url, 200).isNull());
    }
    const QUrl photo = urlOf(saved("photo.png", encoded(filled(kRed), "png")));
    // The photo itself is readable here, so the null comes from the bound. NaN compares false with
    // every number, so a check such as "bound <= 0" would let it through.
    EXPECT_TRUE(QORImagenes::miniaturaCGDesdeURL(photo, 0).isNull());
    EXPECT_TRUE(QORImagenes::miniaturaCGDesdeURL(photo, std::nan("")).isNull());
    // 1e12 does not fit a 32-bit int, so it has to be limited before any conversion. A bound above
    // the picture's size does not enlarge it.
    EXPECT_EQ(QORImagenes::miniaturaCGDesdeURL(photo, 1e12).size(), QSize(8, 6));
}

// sRGB 137 ≈ linear 0.25, 188 ≈ linear 0.5, 124 ≈ linear 0.2.
TEST(QORImagenes, ReadsTheDictionaryValueByValue) {
    struct Case {
        const char* what;
        QColor in;
        QVariantMap filtro;
        QColor out;
    };
    // The order shows in linear light: 0.2 × 2 + 0.1 = 0.5 gives 188, while (0.2 + 0.1) × 2 = 0.6
    // would give about 203. contraste 0 sends each channel to 0.5 whatever the input, so 188
    // proves that the value was read as 0, whichever type carried it, and an unchanged colour
    // proves that it was ignored. saturacion 0 leaves pure red its luminance weight, about 0.2126,
    // which is 127 in sRGB.
    const Case cases[] = {
        {"empty dictionary", QColor(137, 60, 20), {}, QColor(137, 60, 20)},
        {"all five neutral",
         QColor(137, 60, 20),
         {{"exposicion", 0.0f},
          {"brillo", 0.0f},
          {"contraste", 1.0f},
          {"saturacion", 1.0f},
          {"rotacion", 0.0}},
         QColor(137, 60, 20)},
        {"exposicion 1 doubles linear light",
         QColor(137, 137, 137),
         {{"exposicion", 1.0f}},
         QColor(188, 188, 188)},
        {"exposicion before brillo",
         QColor(124, 124, 124),
         {{"exposicion", 1.0f}, {"brillo", 0.1f}},
         QColor(188, 188, 188)},
        {"contraste as a whole number", QColor(30, 250, 90), {{"contraste", 0}}, QColor(188, 188, 188)},
        {"contraste as a short integer",
         QColor(30, 250, 90),
         {{"contraste", QVariant::fromValue(short(0))}},
         QColor(188, 188, 188)},
        {"contraste as a Decimal",
         QColor(30, 250, 90),
         {{"contraste", QVariant::fromValue(kit::data::Decimal::fromDouble(0))}},
         QColor(188, 188, 188)},
        {"contraste as text holding a number",
         QColor(30, 250, 90),
         {{"contraste", " 0 "}},
         QColor(188, 188, 188)},
        {"saturacion 0 gives grey", QColor(255, 0, 0), {{"saturacion", 0.0}}, QColor(127, 127, 127)},
        {"contraste of another kind is neutral",
         QColor(30, 250, 90),
         {{"contraste", QDate(2024, 1, 1)}},
         QColor(30, 250, 90)},
        {"text that is no number is neutral",
         QColor(30, 250, 90),
         {{"exposicion", "bright"}},
         QColor(30, 250, 90)},
        {"text with trailing words is neutral",
         QColor(30, 250, 90),
         {{"contraste", "0 please"}},
         QColor(30, 250, 90)},
        {"a list is neutral", QColor(30, 250, 90), {{"brillo", QVariantList{0.5}}}, QColor(30, 250, 90)},
        {"other keys are not read",
         QColor(30, 250, 90),
         {{"Brillo", 0.5}, {"gamma", 2}},
         QColor(30, 250, 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage result = QORImagenes::aplicarFiltro(filled(c.in), c.filtro);
        ASSERT_EQ(result.size(), QSize(8, 6));
        EXPECT_TRUE(near(result.pixel(4, 3), c.out, 1)) << std::hex << result.pixel(4, 3);
    }
}

TEST(QORImagenes, NeutralDictionariesLeaveThePictureAsItIs) {
    const QImage image = marked({40, 30}, kBlue, QRect(0, 0, 5, 5), kRed);
    // Whole pictures are compared with no tolerance, so a neutral dictionary may not cost even a
    // rounding step.
    for (const QVariantMap& filtro : {QVariantMap{}, QVariantMap{{"exposicion", 0.0f},
                                                                 {"brillo", 0.0f},
                                                                 {"contraste", 1.0f},
                                                                 {"saturacion", 1.0f},
                                                                 {"rotacion", 0.0}}})
        EXPECT_EQ(QORImagenes::aplicarFiltro(image, filtro), image);
    // A null picture stays null even when the filter is not neutral.
    EXPECT_TRUE(QORImagenes::aplicarFiltro(QImage(), {{"exposicion", 1.0f}}).isNull());
}

TEST(QORImagenes, TurnsCounterClockwise) {
    const QImage image = marked({400, 300}, kBlue, QRect(0, 0, 40, 40), kRed);

    const QImage quarter = QORImagenes::aplicarFiltro(image, {{"rotacion", 90.0}});
    ASSERT_EQ(quarter.size(), QSize(300, 400));
    // A left turn takes the top left corner to the bottom left, so the marker ends at (0, 399); a
    // clockwise turn would put it at (299, 0).
    EXPECT_EQ(quarter.pixelColor(0, 399), kRed);
    EXPECT_EQ(quarter.pixelColor(299, 0), kBlue);

    EXPECT_EQ(QORImagenes::aplicarFiltro(image, {{"rotacion", -90.0}}),
              QORImagenes::aplicarFiltro(image, {{"rotacion", 270.0}}));
    EXPECT_EQ(QORImagenes::aplicarFiltro(image, {{"rotacion", "90"}}), quarter);

    const QImage slanted = QORImagenes::aplicarFiltro(image, {{"rotacion", 45.0}});
    // At 45 degrees both sides of the bounding box are (400 + 300) / √2 ≈ 494.97, hence 495 give
    // or take a pixel. Its corners lie outside the turned picture and must be transparent.
    EXPECT_NEAR(slanted.width(), std::ceil(700 / std::sqrt(2.0)), 1);
    EXPECT_NEAR(slanted.height(), std::ceil(700 / std::sqrt(2.0)), 1);
    EXPECT_EQ(slanted.pixelColor(1, 1).alpha(), 0);
}
