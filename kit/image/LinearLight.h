#pragma once

#include <QImage>

namespace kit::image {

// Rows of pixels in linear light, four floats a pixel (red, green, blue, alpha; colour not
// premultiplied), read from and written back to sRGB-encoded images through lookup tables.
class LinearLight {
public:
    // The image in a format the row routines handle: 16-bit RGBA for images deeper than 8 bits a
    // channel, ARGB32 for images with alpha, RGB32 otherwise. Shares the data when it already is.
    static QImage workingCopy(const QImage& image);
    static bool isDeep(const QImage& image);

    // One channel value; encoding clamps to the encodable range.
    static float decode8(uchar encoded);
    static float decode16(quint16 encoded);
    static uchar encode8(float linear);
    static quint16 encode16(float linear);

    // `rgba` holds 4 × width floats. Writing clamps to the encodable range.
    static void readRow(const QImage& image, int y, float* rgba);
    static void writeRow(const float* rgba, QImage& image, int y);

    // The tables behind the conversions, for passes that convert as they go. Encoding looks a
    // value up at its step.
    struct Tables {
        const float* decode8;    // 256 entries
        const float* decode16;   // 65536 entries
        const uchar* encode8;    // kEncodeSteps + 1 entries
        const quint16* encode16; // kEncodeSteps + 1 entries
    };
    static Tables tables();
    // Linear values are quantised to 16 bits before encoding: fine enough that 8-bit values
    // round-trip and 16-bit gradients stay smooth.
    static constexpr int kEncodeSteps = 65535;
    // The step of a linear value, clamped to [0, 1]; NaN goes to 0, which a plain clamp would pass.
    static int encodeStep(float linear) {
        if (!(linear > 0.0f)) return 0;
        if (linear >= 1.0f) return kEncodeSteps;
        return int(linear * kEncodeSteps + 0.5f);
    }
};

} // namespace kit::image
