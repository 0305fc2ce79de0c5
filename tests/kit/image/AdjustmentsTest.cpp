/*
 * Checks kit::image::adjusted on small synthetic pictures: exposure, brightness, contrast and
 * saturation worked out in linear light, then rotation. Flat fills let one sampled pixel speak for
 * the whole picture, and a marker in one corner shows which way a picture was turned. Toned
 * colours are compared within a small tolerance, while quarter turns must keep the pixels exact.
 * Further tests hold on to transparency, 16-bit depth and the sharing of pixels when there is
 * nothing to change.
 */
#include "ImageFixtures.h"

#include "kit/image/Adjustments.h"

#include <QRgba64>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace image_fixtures;
using kit::image::Adjustments;

namespace {

QImage filled(const QColor& colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(8, 6, format);
    image.fill(colour);
    return image;
}

} // namespace

// sRGB 137 ≈ linear 0.25, 188 ≈ linear 0.5, 124 ≈ linear 0.2; 127 and 220 are the Rec. 709 luma of
// pure red and pure green.
TEST(Adjustments, ToneFollowsTheFormulasInLinearLight) {
    struct Case {
        const char* what;
        QColor in;
        Adjustments adjustments;
        QColor out;
    };
    // Exposure multiplies linear light by a power of two, brightness adds, contrast scales the
    // distance from 0.5 and saturation the distance from the luma. The order shows in the fourth
    // case: 0.2 doubled plus 0.1 is 0.5, or 188, where adding first would give 0.6. With contrast
    // 2 a quarter becomes (0.25 - 0.5) * 2 + 0.5 = 0; the result is 1 and not 0 because 137 lies
    // slightly above a quarter.
    const Case cases[] = {
        {"exposure +1 doubles linear light", QColor(137, 137, 137), {.exposure = 1}, QColor(188, 188, 188)},
        {"exposure -1 halves it", QColor(188, 188, 188), {.exposure = -1}, QColor(137, 137, 137)},
        {"exposure +2 clips a quarter to white",
         QColor(137, 137, 137),
         {.exposure = 2},
         QColor(255, 255, 255)},
        {"exposure acts before brightness",
         QColor(124, 124, 124),
         {.exposure = 1, .brightness = 0.1},
         QColor(188, 188, 188)},
        {"brightness adds", QColor(0, 0, 0), {.brightness = 0.25}, QColor(137, 137, 137)},
        {"brightness -1 gives black", QColor(255, 255, 255), {.brightness = -1}, QColor(0, 0, 0)},
        {"contrast 0 gives middle grey", QColor(30, 250, 90), {.contrast = 0}, QColor(188, 188, 188)},
        {"contrast 2 keeps the middle", QColor(188, 188, 188), {.contrast = 2}, QColor(188, 188, 188)},
        {"contrast 2 sends a quarter to black", QColor(137, 137, 137), {.contrast = 2}, QColor(1, 1, 1)},
        {"saturation 0 gives the luma of red", QColor(255, 0, 0), {.saturation = 0}, QColor(127, 127, 127)},
        {"saturation 0 gives the luma of green", QColor(0, 255, 0), {.saturation = 0}, QColor(220, 220, 220)},
        {"saturation 2 pushes away from grey", QColor(137, 188, 137), {.saturation = 2}, QColor(74, 200, 74)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage result = kit::image::adjusted(filled(c.in), c.adjustments);
        ASSERT_EQ(result.size(), QSize(8, 6));
        EXPECT_TRUE(near(result.pixel(3, 2), c.out, 1)) << std::hex << result.pixel(3, 2);
    }
}

TEST(Adjustments, KeepTransparency) {
    const QImage result =
        kit::image::adjusted(filled(QColor(137, 137, 137, 128), QImage::Format_ARGB32), {.exposure = 1});
    EXPECT_TRUE(near(result.pixel(0, 0), QColor(188, 188, 188, 128), 1));
}

TEST(Adjustments, KeepSixteenBitsAChannel) {
    // A ramp of 4096 distinct 16-bit levels: an 8-bit path would leave at most 256.
    QImage ramp(4096, 1, QImage::Format_RGBA64);
    // The levels go from 0 to 32760 in steps of 8. That is about half the range, so half a stop of
    // exposure brings none of them to white, where they would merge.
    for (int x = 0; x < ramp.width(); ++x)
        ramp.setPixelColor(
            x, 0, QColor::fromRgba64(qRgba64(quint16(x * 8), quint16(x * 8), quint16(x * 8), 65535)));
    // Grey stays grey whatever the saturation, so both ways of toning can be compared.
    for (const Adjustments& a :
         {Adjustments{.exposure = 0.5}, Adjustments{.exposure = 0.5, .saturation = 0.5}}) {
        SCOPED_TRACE(a.saturation);
        const QImage result = kit::image::adjusted(ramp, a);
        ASSERT_EQ(result.format(), QImage::Format_RGBA64);
        QSet<quint16> levels;
        for (int x = 0; x < result.width(); ++x)
            levels.insert(result.pixelColor(x, 0).rgba64().red());
        // The limit lies far above the 256 levels of an 8-bit path and leaves room for some
        // neighbours to merge.
        EXPECT_GT(levels.size(), 2000);
    }

    // Linear 0.25 is 35199 in 16-bit sRGB, linear 0.5 is 48192.
    QImage quarter(2, 2, QImage::Format_RGBA64);
    quarter.fill(QColor::fromRgba64(35199, 35199, 35199));
    // The tolerance of 3 is out of 65535, much finer than one 8-bit step of 257, so rounding to 8
    // bits on the way would be likely to show.
    const QRgba64 doubled = kit::image::adjusted(quarter, {.exposure = 1}).pixelColor(1, 1).rgba64();
    EXPECT_NEAR(doubled.green(), 48192, 3);
}

TEST(Adjustments, NeutralSettingsAnswerTheSameImage) {
    const QImage image = filled(QColor(10, 20, 30));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Whole turns in either direction count as no rotation, and NaN counts as no change instead of
    // spreading into the pixels.
    const Adjustments cases[] = {{}, {.rotation = 360}, {.rotation = -720}, {nan, nan, nan, nan, nan}};
    for (const Adjustments& a : cases) {
        const QImage result = kit::image::adjusted(image, a);
        // Equal addresses, not just equal pixels: the result shares the data of the input and
        // nothing was copied. constBits is needed for this, since bits() would detach the image.
        EXPECT_EQ(result.constBits(), image.constBits());
    }
    EXPECT_TRUE(kit::image::adjusted(QImage(), {.exposure = 1}).isNull());
}

TEST(Adjustments, QuarterTurnsMovePixelsExactly) {
    const QColor red(255, 0, 0), grey(90, 90, 90);
    const QImage image = marked({400, 300}, grey, QRect(0, 0, 40, 40), red);
    struct Case {
        double degrees;
        QSize size;
        QPoint marker; // a corner of the turned picture
    };
    // Counter-clockwise on screen: a quarter turn takes the top-left corner to the bottom left.
    const Case cases[] = {
        {90, {300, 400}, {0, 399}},    {-270, {300, 400}, {0, 399}},   {450, {300, 400}, {0, 399}},
        {180, {400, 300}, {399, 299}}, {-180, {400, 300}, {399, 299}}, {270, {300, 400}, {299, 0}},
        {-90, {300, 400}, {299, 0}},
    };
    // Angles are taken modulo a full turn, so 90, -270 and 450 share one result: 400 by 300
    // becomes 300 by 400, with the marker moved from (0, 0) to (0, 399). Colours are compared
    // without a tolerance because a quarter turn needs no resampling.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const QImage result = kit::image::adjusted(image, {.rotation = c.degrees});
        ASSERT_EQ(result.size(), c.size);
        EXPECT_EQ(result.pixelColor(c.marker), red);
        // The opposite corner must be plain, which rules out a result that is red all over.
        EXPECT_EQ(result.pixelColor(c.size.width() - 1 - c.marker.x(), c.size.height() - 1 - c.marker.y()),
                  grey);
    }
    EXPECT_EQ(kit::image::adjusted(image, {.rotation = -90}), kit::image::adjusted(image, {.rotation = 270}));
}

TEST(Adjustments, OtherAnglesGiveTheBoundingBoxWithTransparentCorners) {
    const QColor grey(90, 90, 90);
    const QImage result = kit::image::adjusted(filled(grey).scaled(400, 300), {.rotation = 45});
    // At 45 degrees both sides of the box are (400 + 300) / √2, about 494.97, hence 495. One pixel
    // either way is left for rounding.
    const int side = int(std::ceil(700 / std::sqrt(2.0)));
    EXPECT_NEAR(result.width(), side, 1);
    EXPECT_NEAR(result.height(), side, 1);
    // The source is RGB32 and has no alpha, so the turned picture has to come in a format that
    // does. These two points lie near opposite corners of the box, outside the turned picture.
    EXPECT_EQ(result.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(result.pixelColor(result.width() - 3, result.height() - 3).alpha(), 0);
    EXPECT_EQ(result.pixelColor(result.width() / 2, result.height() / 2), grey);
}

TEST(Adjustments, ToneAndTurnCombine) {
    const QImage image = marked({40, 30}, QColor(137, 137, 137), QRect(0, 0, 5, 5), QColor(0, 0, 0));
    const QImage result = kit::image::adjusted(image, {.exposure = 1, .rotation = 90});
    ASSERT_EQ(result.size(), QSize(30, 40));
    // Black stays black when exposure doubles it, so the marker allows no tolerance. It sits at
    // the bottom left after the quarter turn, and the second point lies well away from it.
    EXPECT_TRUE(near(result.pixel(0, 39), QColor(0, 0, 0), 0));
    EXPECT_TRUE(near(result.pixel(20, 10), QColor(188, 188, 188), 1));
}
