/*
 * Applies tone and rotation to a picture, skipping each stage that would change nothing. Settings
 * are first cleared of non-finite values; tone then works on a copy in a working format, through a
 * lookup table when saturation is 1 and pixel by pixel otherwise. The turn comes last, on the
 * toned result.
 */
#include "kit/image/Adjustments.h"

#include "kit/image/LinearLight.h"

#include <QTransform>

#include <array>
#include <cmath>
#include <vector>

namespace kit::image {

namespace {

// The weights add up to 1, so a grey pixel's luma equals its channels and saturation leaves it
// unchanged.
constexpr float kLumaRed = 0.2126f;
constexpr float kLumaGreen = 0.7152f;
constexpr float kLumaBlue = 0.0722f;

double finiteOr(double value, double neutral) {
    return std::isfinite(value) ? value : neutral;
}

Adjustments sanitized(const Adjustments& a) {
    return {finiteOr(a.exposure, 0), finiteOr(a.brightness, 0), finiteOr(a.contrast, 1),
            finiteOr(a.saturation, 1), finiteOr(a.rotation, 0)};
}

bool tonallyNeutral(const Adjustments& a) {
    return a.exposure == 0 && a.brightness == 0 && a.contrast == 1 && a.saturation == 1;
}

// Exposure becomes a factor: 1 stop doubles, -1 halves. With brightness 0.1 and contrast 2, a
// channel at 0.6 ends as (0.6 + 0.1 - 0.5) * 2 + 0.5 = 0.9.
struct Tone {
    float gain, brightness, contrast, saturation;

    explicit Tone(const Adjustments& a)
        : gain(float(std::exp2(a.exposure)))
        , brightness(float(a.brightness))
        , contrast(float(a.contrast))
        , saturation(float(a.saturation)) {}

    // Saturation has already mixed the exposed channel with the luma.
    float finish(float saturated) const { return (saturated + brightness - 0.5f) * contrast + 0.5f; }
};

// With saturation 1 every channel is mapped on its own, so a table of every input level does it all.
QImage tonedChannelByChannel(QImage result, const Tone& tone) {
    // The image must come from workingCopy: whatever is not RGBA64 is read below as 32-bit pixels.
    // Alpha is copied unchanged in both branches.
    if (result.format() == QImage::Format_RGBA64) {
        std::vector<quint16> curve(65536);
        for (int level = 0; level < 65536; ++level)
            curve[level] =
                LinearLight::encode16(tone.finish(tone.gain * LinearLight::decode16(quint16(level))));
        for (int y = 0; y < result.height(); ++y) {
            auto* row = reinterpret_cast<QRgba64*>(result.scanLine(y));
            for (int x = 0; x < result.width(); ++x)
                row[x] =
                    qRgba64(curve[row[x].red()], curve[row[x].green()], curve[row[x].blue()], row[x].alpha());
        }
        return result;
    }
    std::array<uchar, 256> curve;
    for (int level = 0; level < 256; ++level)
        curve[level] = LinearLight::encode8(tone.finish(tone.gain * LinearLight::decode8(uchar(level))));
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            row[x] = qRgba(curve[qRed(row[x])], curve[qGreen(row[x])], curve[qBlue(row[x])], qAlpha(row[x]));
    }
    return result;
}

// Each channel depends on the other two through the luma, so no table per channel can serve here.
QImage tonedWithLuma(QImage result, const Tone& tone) {
    std::vector<float> row(size_t(result.width()) * 4);
    for (int y = 0; y < result.height(); ++y) {
        LinearLight::readRow(result, y, row.data());
        for (size_t i = 0; i < row.size(); i += 4) {
            float* pixel = &row[i];
            // The luma carries the gain as well, since it is mixed with exposed channels.
            // Saturation 0 then leaves the luma alone in all three, which is grey.
            const float luma =
                tone.gain * (kLumaRed * pixel[0] + kLumaGreen * pixel[1] + kLumaBlue * pixel[2]);
            // Stops before the fourth float, so that one goes back as it was read.
            for (int c = 0; c < 3; ++c)
                pixel[c] = tone.finish(luma + (tone.gain * pixel[c] - luma) * tone.saturation);
        }
        LinearLight::writeRow(row.data(), result, y);
    }
    return result;
}

QImage toned(const QImage& image, const Adjustments& a) {
    const Tone tone(a);
    QImage working = LinearLight::workingCopy(image);
    return a.saturation == 1 ? tonedChannelByChannel(std::move(working), tone)
                             : tonedWithLuma(std::move(working), tone);
}

QImage turned(const QImage& image, double degrees) {
    // Screen y points down, so a counter-clockwise turn is a negative angle for QTransform.
    QTransform transform;
    transform.rotate(-degrees);
    // Quarter turns use the default transformation, which does not blend pixels.
    if (std::fmod(degrees, 90.0) == 0) return image.transformed(transform);
    // Other angles need alpha for the empty corners, premultiplied so that smoothing does not draw
    // colour from transparent pixels into the edges.
    const QImage::Format withAlpha = LinearLight::isDeep(image) ? QImage::Format_RGBA64_Premultiplied
                                                                : QImage::Format_ARGB32_Premultiplied;
    return image.convertToFormat(withAlpha).transformed(transform, Qt::SmoothTransformation);
}

} // namespace

QImage adjusted(const QImage& image, const Adjustments& adjustments) {
    if (image.isNull()) return image;
    const Adjustments a = sanitized(adjustments);
    QImage result = image;
    if (!tonallyNeutral(a)) result = toned(result, a);
    // Whole turns drop out: 720 gives 0 and skips the turn, 450 gives 90. The sign is kept.
    const double degrees = std::fmod(a.rotation, 360.0);
    if (degrees != 0) result = turned(result, degrees);
    return result;
}

} // namespace kit::image
