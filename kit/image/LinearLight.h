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
};

} // namespace kit::image
