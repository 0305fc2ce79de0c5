#include "ImageFixtures.h"

#include "kit/image/Resampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace image_fixtures;

namespace {

double linear(int encoded) {
    const double c = encoded / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

TEST(Resampling, AConstantPictureStaysConstant) {
    struct Case {
        const char* what;
        QSize from, to;
        QColor colour;
        QImage::Format format;
    };
    const Case cases[] = {
        {"shrinking", {640, 480}, {97, 61}, QColor(200, 100, 50), QImage::Format_RGB32},
        {"enlarging", {13, 7}, {50, 31}, QColor(3, 128, 254), QImage::Format_RGB32},
        {"stretching one way only", {40, 40}, {120, 9}, QColor(77, 77, 77), QImage::Format_RGB32},
        {"semi-transparent", {64, 48}, {23, 100}, QColor(200, 100, 50, 128), QImage::Format_ARGB32},
        {"one pixel", {1, 1}, {5, 3}, QColor(9, 99, 199), QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(c.from, c.format);
        image.fill(c.colour);
        const QImage result = kit::image::scaledLanczos(image, c.to);
        ASSERT_EQ(result.size(), c.to);
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
                ASSERT_TRUE(near(result.pixel(x, y), c.colour, 1)) << x << "," << y;
    }
}

// The filter works in linear light, so its over- and undershoot are measured there; a Lanczos-3 step
// response overshoots by at most about 12 % of the step.
TEST(Resampling, AStepEdgeRingsOnlyALittle) {
    const int dark = 128, light = 230;
    const double darkLinear = linear(dark), lightLinear = linear(light), height = lightLinear - darkLinear;
    const QImage step =
        marked({64, 8}, QColor(dark, dark, dark), QRect(32, 0, 32, 8), QColor(light, light, light));
    for (const int width : {256, 100, 24}) {
        SCOPED_TRACE(width);
        const QImage result = kit::image::scaledLanczos(step, {width, 8});
        const double scale = width / 64.0;
        const double reach = 3 * std::max(1.0, 1 / scale) + 1;
        double lowest = 1, highest = 0;
        for (int x = 0; x < width; ++x) {
            const int value = qRed(result.pixel(x, 4));
            lowest = std::min(lowest, linear(value));
            highest = std::max(highest, linear(value));
            // Beyond the filter's reach the flat levels come back exactly.
            const double sourceX = (x + 0.5) / scale;
            if (sourceX < 32 - reach && sourceX > reach) {
                EXPECT_NEAR(value, dark, 1) << x;
            }
            if (sourceX > 32 + reach && sourceX < 64 - reach) {
                EXPECT_NEAR(value, light, 1) << x;
            }
        }
        EXPECT_GT(lowest, darkLinear - 0.13 * height);
        EXPECT_LT(highest, lightLinear + 0.13 * height);
    }
}

// Averaged in gamma-encoded values a black and white checkerboard would give 128.
TEST(Resampling, FineDetailAveragesInLinearLight) {
    QImage board(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            board.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    const QImage result = kit::image::scaledLanczos(board, {100, 100});
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            ASSERT_TRUE(near(result.pixel(x, y), QColor(188, 188, 188), 2)) << x << "," << y;
}

// The transparent half hides green, which must not bleed into the red.
TEST(Resampling, EdgesAgainstTransparencyKeepTheirColour) {
    const QImage image = marked({100, 20}, QColor(0, 255, 0, 0), QRect(50, 0, 50, 20), QColor(255, 0, 0),
                                QImage::Format_ARGB32);
    const QImage result = kit::image::scaledLanczos(image, {33, 7});
    int partlyCovered = 0;
    for (int x = 0; x < result.width(); ++x) {
        const QColor pixel = result.pixelColor(x, 3);
        if (pixel.alpha() < 8) continue;
        partlyCovered += pixel.alpha() < 247;
        EXPECT_GE(pixel.red(), 250) << x;
        EXPECT_LE(std::max(pixel.green(), pixel.blue()), 5) << x;
    }
    EXPECT_GT(partlyCovered, 0);
}

TEST(Resampling, NothingToScale) {
    EXPECT_TRUE(kit::image::scaledLanczos(QImage(), {10, 10}).isNull());
    EXPECT_TRUE(kit::image::scaledLanczos(QImage(10, 10, QImage::Format_RGB32), {0, 10}).isNull());
}

TEST(Resampling, CropsToTheRectInsideThePicture) {
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    struct Case {
        QRect rect;
        QSize size;
        QPoint origin;
    };
    const Case cases[] = {
        {{5, 7, 10, 4}, {10, 4}, {5, 7}},
        {{30, 20, 50, 50}, {10, 10}, {30, 20}},
        {{-5, -5, 10, 10}, {5, 5}, {0, 0}},
        {{0, 0, 40, 30}, {40, 30}, {0, 0}},
    };
    for (const Case& c : cases) {
        const QImage result = kit::image::cropped(image, c.rect);
        ASSERT_EQ(result.size(), c.size);
        EXPECT_EQ(result.pixel(0, 0), qRgb(c.origin.x(), c.origin.y(), 0));
    }
    EXPECT_TRUE(kit::image::cropped(image, {50, 50, 10, 10}).isNull());
    EXPECT_TRUE(kit::image::cropped(image, {0, 0, 0, 10}).isNull());
}
