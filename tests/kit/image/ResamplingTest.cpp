/*
 * Checks the scaling and cropping functions of kit::image. One test compares the scaler with a
 * second, slow Lanczos filter written here in doubles: tapsOf works out the weights along one axis
 * and plainlyScaled applies them across and then down. The other tests need no reference, because
 * the right answer follows from the input: flat colours, a single edge, a checkerboard, hidden
 * colour under transparency, empty input and pixels that hold their own coordinates.
 */
#include "ImageFixtures.h"

#include "kit/image/Resampling.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace image_fixtures;

namespace {

// Takes an encoded value from 0 to 1. The overload below takes 0 to 255, so the argument's type
// decides the scale: linear(1.0) is full light, while linear(1) is 1/255 decoded.
double linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double linear(int encoded) {
    return linear(encoded / 255.0);
}

// The filter's negative lobes can push a value below 0 or above 1, so it is clamped before
// encoding.
double encoded(double linear) {
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// The filter written out plainly in doubles, one output value at a time: the source pixels within
// three lobes (widened by the reduction) of the target pixel's centre, weighted and renormalised.
struct Taps {
    // Source index that weights[0] belongs to; weights[k] applies to pixel first + k, with no
    // gaps.
    int first = 0;
    std::vector<double> weights;
};

// Works out which source pixels feed each target pixel along one axis. When reducing, the filter
// is widened so that it covers all the detail being merged: 400 to 100 gives a scale of 0.25 and a
// stretch of 4, so it reaches 12 source pixels to each side. When enlarging, the stretch stays 1.
std::vector<Taps> tapsOf(int from, int to) {
    const double scale = double(to) / from, stretch = std::max(1.0, 1 / scale);
    std::vector<Taps> all(static_cast<size_t>(to));
    for (int t = 0; t < to; ++t) {
        // Pixel centres lie at half positions. For 400 to 100, target 0 is centred at 2.0, midway
        // between the centres of source pixels 1 and 2.
        const double centre = (t + 0.5) / scale;
        Taps& taps = all[size_t(t)];
        // Marks that no source pixel has been taken yet; the first one within reach sets it.
        taps.first = -1;
        double sum = 0;
        for (int s = 0; s < from; ++s) {
            const double x = (s + 0.5 - centre) / stretch;
            if (std::abs(x) >= 3) continue;
            const double px = std::numbers::pi * x;
            // The product of two sinc curves, which is 0/0 at the centre, where its limit of 1 is
            // used instead.
            const double w = std::abs(x) < 1e-9 ? 1 : 3 * std::sin(px) * std::sin(px / 3) / (px * px);
            if (taps.first < 0) taps.first = s;
            taps.weights.push_back(w);
            sum += w;
        }
        // Near the borders part of the filter falls outside the picture. Dividing by the sum of
        // what remains keeps the total at 1; otherwise edges would change in brightness.
        for (double& w : taps.weights)
            w /= sum;
    }
    return all;
}

// Red, green, blue and alpha of the scaled picture, each in [0, 1] and encoded.
std::vector<double> plainlyScaled(const QImage& image, const QSize& size) {
    const int w = image.width(), h = image.height();
    // Colour is made linear first and then multiplied by alpha, so a fully transparent pixel adds
    // nothing of its hidden colour to its neighbours.
    std::vector<double> premultiplied(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgba64 pixel = image.pixelColor(x, y).rgba64();
            const double alpha = pixel.alpha() / 65535.0;
            double* out = &premultiplied[(size_t(y) * w + x) * 4];
            out[0] = linear(pixel.red() / 65535.0) * alpha;
            out[1] = linear(pixel.green() / 65535.0) * alpha;
            out[2] = linear(pixel.blue() / 65535.0) * alpha;
            out[3] = alpha;
        }
    const std::vector<Taps> across = tapsOf(w, size.width()), down = tapsOf(h, size.height());
    // The result of the horizontal pass: already the target width, still the source height.
    std::vector<double> wide(size_t(size.width()) * h * 4, 0.0);
    for (int y = 0; y < h; ++y)
        for (int t = 0; t < size.width(); ++t)
            for (size_t k = 0; k < across[size_t(t)].weights.size(); ++k)
                for (int c = 0; c < 4; ++c)
                    wide[(size_t(y) * size.width() + t) * 4 + c] +=
                        across[size_t(t)].weights[k] *
                        premultiplied[(size_t(y) * w + across[size_t(t)].first + k) * 4 + c];
    std::vector<double> result(size_t(size.width()) * size.height() * 4, 0.0);
    for (int t = 0; t < size.height(); ++t)
        for (int x = 0; x < size.width(); ++x) {
            double* out = &result[(size_t(t) * size.width() + x) * 4];
            for (size_t k = 0; k < down[size_t(t)].weights.size(); ++k)
                for (int c = 0; c < 4; ++c)
                    out[c] += down[size_t(t)].weights[k] *
                              wide[((down[size_t(t)].first + k) * size.width() + x) * 4 + c];
            // Colour is divided by the unclamped alpha, since both overshoot together: 0.525 over
            // 1.05 is 0.5, but over a clamped 1 it would be 0.525. Only the stored alpha is
            // clamped. Where almost nothing covers the pixel, colour is set to 0 to avoid dividing
            // by about zero.
            const double alpha = std::clamp(out[3], 0.0, 1.0);
            for (int c = 0; c < 3; ++c)
                out[c] = alpha > 1e-6 ? encoded(out[c] / out[3]) : 0;
            out[3] = alpha;
        }
    return result;
}

// A photo's smooth shading under fine grain, with hard edges, and alpha that varies when asked for.
QImage grainy(const QSize& size, QImage::Format format) {
    QImage image(size, format);
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    QRandomGenerator grain(11);
    const bool alpha = image.hasAlphaChannel();
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Ranges from -20 to 20. Red adds it and blue subtracts it, so their grain runs in
            // opposite directions, while green jumps between cells of 7 by 5 pixels.
            const int noise = int(grain.bounded(41)) - 20;
            image.setPixelColor(
                x, y,
                QColor::fromRgba64(std::clamp(x * 65535 / size.width() + noise * 64, 0, 65535),
                                   ((x / 7 + y / 5) % 2) * 50000 + int(grain.bounded(4000)),
                                   std::clamp(y * 65535 / size.height() - noise * 96, 0, 65535),
                                   alpha ? (x * 131 + y * 977) % 65536 : 65535));
        }
    return image;
}

} // namespace

// The weights of each target pixel sum to 1, so a flat colour has to survive any change of size,
// with one level allowed for rounding. The comparison includes alpha.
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
        // Must stop the test on a mismatch, as the loops below read pixels by the result's own
        // size.
        ASSERT_EQ(result.size(), c.to);
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
                ASSERT_TRUE(near(result.pixel(x, y), c.colour, 1)) << x << "," << y;
    }
}

// The filter works in linear light, so its over- and undershoot are measured there; a Lanczos-3 step
// response overshoots by at most about 12 % of the step.
TEST(Resampling, AStepEdgeRingsOnlyALittle) {
    // Both levels leave room for ringing. In linear light they are about 0.216 and 0.791, so an
    // overshoot of 12 % of the step reaches about 0.86 and is not hidden by clipping at white.
    const int dark = 128, light = 230;
    const double darkLinear = linear(dark), lightLinear = linear(light), height = lightLinear - darkLinear;
    const QImage step =
        marked({64, 8}, QColor(dark, dark, dark), QRect(32, 0, 32, 8), QColor(light, light, light));
    // Two enlargements and one reduction. The height stays at 8, so only the edge across the width
    // is filtered.
    for (const int width : {256, 100, 24}) {
        SCOPED_TRACE(width);
        const QImage result = kit::image::scaledLanczos(step, {width, 8});
        const double scale = width / 64.0;
        // In source pixels: three lobes, widened when reducing, plus one to spare. For a width of
        // 24 the stretch is 2.67 and the reach 9, so flat levels are checked from 9 to 23 and from
        // 41 to 55.
        const double reach = 3 * std::max(1.0, 1 / scale) + 1;
        double lowest = 1, highest = 0;
        for (int x = 0; x < width; ++x) {
            // One row and one channel are enough, since the picture is grey and does not change
            // from top to bottom.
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
        // Slightly more than the 12 % of theory, which leaves room for rounding to 8 bits.
        EXPECT_GT(lowest, darkLinear - 0.13 * height);
        EXPECT_LT(highest, lightLinear + 0.13 * height);
    }
}

// Every value within a level of the same filter worked out plainly, whether the picture is opaque,
// transparent or deep, reduced or enlarged, and large enough to be scaled in steps on several threads.
TEST(Resampling, MatchesTheFilterWorkedOutPlainly) {
    struct Case {
        const char* what;
        QSize from, to;
        QImage::Format format;
        // A 16-bit channel has 257 steps to one such level, so 0.05 allows about 13 steps. The
        // 8-bit formats need a whole level for rounding.
        double tolerance; // in 8-bit levels
    };
    const Case cases[] = {
        {"opaque, reduced on several threads", {1300, 1000}, {520, 403}, QImage::Format_RGB32, 1},
        {"transparent, reduced one way and enlarged the other",
         {97, 61},
         {40, 150},
         QImage::Format_ARGB32,
         1},
        {"deep and transparent", {64, 48}, {150, 21}, QImage::Format_RGBA64, 0.05},
        {"to one pixel", {30, 20}, {1, 1}, QImage::Format_RGB32, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage source = grainy(c.from, c.format);
        const QImage result = kit::image::scaledLanczos(source, c.to);
        ASSERT_EQ(result.size(), c.to);
        // The comparison below would not notice an opaque picture coming back in a format with
        // alpha, as the values would be equal.
        EXPECT_EQ(result.hasAlphaChannel(), source.hasAlphaChannel());
        const std::vector<double> expected = plainlyScaled(source, c.to);
        double worst = 0;
        for (int y = 0; y < c.to.height(); ++y)
            for (int x = 0; x < c.to.width(); ++x) {
                const QRgba64 pixel = result.pixelColor(x, y).rgba64();
                const double* want = &expected[(size_t(y) * c.to.width() + x) * 4];
                const double alpha = pixel.alpha() / 65535.0;
                // Alpha is compared before the skip below, so it counts even for pixels whose
                // colour is ignored.
                worst = std::max(worst, std::abs(alpha - want[3]) * 255);
                // Colour under (nearly) no coverage is not defined.
                if (alpha < 0.02) continue;
                const double got[3] = {pixel.red() / 65535.0, pixel.green() / 65535.0,
                                       pixel.blue() / 65535.0};
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::abs(got[ch] - want[ch]) * 255);
            }
        EXPECT_LE(worst, c.tolerance);
    }
}

// Averaged in gamma-encoded values a black and white checkerboard would give 128.
TEST(Resampling, FineDetailAveragesInLinearLight) {
    QImage board(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            board.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    // Half of the pixels are white, so the linear mean is 0.5, which encodes to 0.735, or 188 of
    // 255.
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
        // Colour at almost no coverage is too uncertain to judge.
        if (pixel.alpha() < 8) continue;
        // Adds 1 for a pixel that is neither nearly clear nor nearly opaque.
        partlyCovered += pixel.alpha() < 247;
        EXPECT_GE(pixel.red(), 250) << x;
        EXPECT_LE(std::max(pixel.green(), pixel.blue()), 5) << x;
    }
    // Without blended pixels the colour checks above would pass without having tested the edge at
    // all.
    EXPECT_GT(partlyCovered, 0);
}

// A null source or a target with no width yields a null picture.
TEST(Resampling, NothingToScale) {
    EXPECT_TRUE(kit::image::scaledLanczos(QImage(), {10, 10}).isNull());
    EXPECT_TRUE(kit::image::scaledLanczos(QImage(10, 10, QImage::Format_RGB32), {0, 10}).isNull());
}

TEST(Resampling, CropsToTheRectInsideThePicture) {
    QImage image(40, 30, QImage::Format_RGB32);
    // Each pixel stores its own position in red and green, so the first pixel of a crop tells
    // where the crop began.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    struct Case {
        QRect rect;
        QSize size;
        QPoint origin;
    };
    // Rectangles that stick out are cut to the picture: 50 by 50 from (30, 20) leaves 10 by 10 of
    // the 40 by 30, and one starting at (-5, -5) keeps the 5 by 5 at the origin.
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
    // With nothing in common with the picture, or no width, the result is null.
    EXPECT_TRUE(kit::image::cropped(image, {50, 50, 10, 10}).isNull());
    EXPECT_TRUE(kit::image::cropped(image, {0, 0, 0, 10}).isNull());
}
