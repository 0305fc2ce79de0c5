/*
 * Converts between sRGB-encoded pixels and linear-light floats through tables computed once and
 * shared by the whole program. A caller takes workingCopy() of its image, reads rows with
 * readRow(), works on the floats and stores them with writeRow(). Both row routines treat any
 * format other than RGBA64 as 32-bit QRgb, so images have to pass through workingCopy() first.
 */
#include "kit/image/LinearLight.h"

#include <QRgba64>

#include <array>
#include <cmath>
#include <vector>

namespace kit::image {

namespace {

constexpr int kEncodeSteps = LinearLight::kEncodeSteps;

// The sRGB curve: a straight segment near black, a power curve above it. toEncoded is its inverse,
// with the threshold expressed in linear light.
double toLinear(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double toEncoded(double linear) {
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

struct Built {
    std::array<float, 256> decode8;
    std::vector<float> decode16 = std::vector<float>(65536);
    std::vector<uchar> encode8 = std::vector<uchar>(kEncodeSteps + 1);
    std::vector<quint16> encode16 = std::vector<quint16>(kEncodeSteps + 1);

    Built() {
        for (int i = 0; i < 256; ++i)
            decode8[i] = float(toLinear(i / 255.0));
        for (int i = 0; i < 65536; ++i)
            decode16[i] = float(toLinear(i / 65535.0));
        // Entry i holds the encoded value of linear i / 65535. The 8-bit value 1 decodes to about
        // 0.0003035, which is step 20, and entry 20 encodes to 1.005, rounded back to 1.
        for (int i = 0; i <= kEncodeSteps; ++i) {
            const double encoded = toEncoded(double(i) / kEncodeSteps);
            encode8[i] = uchar(std::lround(encoded * 255.0));
            encode16[i] = quint16(std::lround(encoded * 65535.0));
        }
    }
};

// Built on first use; C++ makes that initialisation thread-safe. The tables live until the program
// ends, so the raw pointers in Tables stay valid.
const Built& built() {
    static const Built tables;
    return tables;
}

} // namespace

LinearLight::Tables LinearLight::tables() {
    const Built& t = built();
    return {t.decode8.data(), t.decode16.data(), t.encode8.data(), t.encode16.data()};
}

bool LinearLight::isDeep(const QImage& image) {
    // Depth counts bits per pixel, so it misses the formats that pack more than 8 bits a channel
    // into 16 or 32 bits; they are named one by one.
    return image.depth() > 32 || image.format() == QImage::Format_Grayscale16 ||
           image.format() == QImage::Format_RGB30 || image.format() == QImage::Format_BGR30 ||
           image.format() == QImage::Format_A2RGB30_Premultiplied ||
           image.format() == QImage::Format_A2BGR30_Premultiplied;
}

QImage LinearLight::workingCopy(const QImage& image) {
    if (isDeep(image)) return image.convertToFormat(QImage::Format_RGBA64);
    // ARGB32 rather than its premultiplied form, since the curve holds for colour values not yet
    // multiplied by alpha.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

float LinearLight::decode8(uchar encoded) {
    return built().decode8[encoded];
}
float LinearLight::decode16(quint16 encoded) {
    return built().decode16[encoded];
}
uchar LinearLight::encode8(float linear) {
    return built().encode8[encodeStep(linear)];
}
quint16 LinearLight::encode16(float linear) {
    return built().encode16[encodeStep(linear)];
}

void LinearLight::readRow(const QImage& image, int y, float* rgba) {
    const Built& t = built();
    const int width = image.width();
    if (image.format() == QImage::Format_RGBA64) {
        const auto* in = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x, rgba += 4) {
            rgba[0] = t.decode16[in[x].red()];
            rgba[1] = t.decode16[in[x].green()];
            rgba[2] = t.decode16[in[x].blue()];
            // Alpha is coverage, not light, so it is scaled without the curve.
            rgba[3] = in[x].alpha() / 65535.0f;
        }
        return;
    }
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // The top byte of RGB32 carries no meaning, so it is not read as alpha.
    const bool opaque = image.format() == QImage::Format_RGB32;
    for (int x = 0; x < width; ++x, rgba += 4) {
        rgba[0] = t.decode8[qRed(in[x])];
        rgba[1] = t.decode8[qGreen(in[x])];
        rgba[2] = t.decode8[qBlue(in[x])];
        rgba[3] = opaque ? 1.0f : qAlpha(in[x]) / 255.0f;
    }
}

void LinearLight::writeRow(const float* rgba, QImage& image, int y) {
    const Built& t = built();
    const int width = image.width();
    if (image.format() == QImage::Format_RGBA64) {
        auto* out = reinterpret_cast<QRgba64*>(image.scanLine(y));
        // The alpha step is stored as it is, which works because kEncodeSteps equals the 16-bit
        // maximum.
        for (int x = 0; x < width; ++x, rgba += 4)
            out[x] = qRgba64(t.encode16[encodeStep(rgba[0])], t.encode16[encodeStep(rgba[1])],
                             t.encode16[encodeStep(rgba[2])], quint16(encodeStep(rgba[3])));
        return;
    }
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    const bool opaque = image.format() == QImage::Format_RGB32;
    for (int x = 0; x < width; ++x, rgba += 4) {
        // Rounds the step to 8 bits: alpha 0.5 is step 32768, and (32768 × 255 + 32767) / 65535
        // gives 128.
        const int alpha = opaque ? 255 : (encodeStep(rgba[3]) * 255 + kEncodeSteps / 2) / kEncodeSteps;
        out[x] = qRgba(t.encode8[encodeStep(rgba[0])], t.encode8[encodeStep(rgba[1])],
                       t.encode8[encodeStep(rgba[2])], alpha);
    }
}

} // namespace kit::image
