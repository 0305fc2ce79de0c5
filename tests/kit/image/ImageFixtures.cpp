/*
 * Builds test pictures and the bytes of image files made from them, including files whose headers
 * claim something their pixels do not. A test draws with marked, encodes through Qt or libheif,
 * may pass the bytes through a function that splices in or overwrites header fields, and writes
 * them to disk with saved. The patching functions leave their input alone and return a changed
 * copy. Where a failure is detected, it is reported to the running googletest test and the
 * function still returns a value.
 */
#include "ImageFixtures.h"

#include "TempHome.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRgba64>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <libheif/heif.h>

namespace image_fixtures {

namespace {

QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray bigEndian16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The CRC-32 that PNG asks for, a bit at a time. Starting from all ones and inverting at the end
// are both part of the definition.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // Zero minus the low bit is a mask of all ones or all zeros, so the polynomial is mixed in
        // only when that bit is set.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, while the checksum covers type and data. An empty chunk
// therefore still takes 12 bytes.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return bigEndian32(quint32(data.size())) + type + data + bigEndian32(crc32(type + data));
}

// Linear light of another RGB space to linear sRGB, both at D65.
using Matrix = std::array<std::array<double, 3>, 3>;
// Each row yields one sRGB channel and sums to 1 within rounding (1.2249401 - 0.2249404 =
// 0.9999997), so greys stay grey.
const Matrix kP3ToSRgb{
    {{1.2249401, -0.2249404, 0.0}, {-0.0420569, 1.0420571, 0.0}, {-0.0196376, -0.0786361, 1.0982735}}};
const Matrix kAdobeToSRgb{{{1.3982832, -0.3982831, 0.0}, {0.0, 1.0, 0.0}, {0.0, -0.0429383, 1.0429383}}};
// A marker, not an exponent: inSRgb takes it to mean the piecewise sRGB curve, which Display P3
// shares.
constexpr double kSRgbCurve = 0;
constexpr double kAdobeGamma = 563.0 / 256.0;

double srgbToLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// A colour outside sRGB mixes to values beyond 0 to 1. Without the clamp, inSRgb would hand QColor
// channels outside 0 to 255, which make it invalid.
double linearToSRgb(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// The matrix holds for linear light only, so values are decoded before it and encoded after. P3
// red (255, 0, 0) mixes to about 1.225, -0.042, -0.020, is clamped to 1, 0, 0 and stays (255, 0,
// 0). Alpha is not carried over; the result is opaque.
QColor inSRgb(const QColor& stored, const Matrix& toSRgb, double gamma) {
    const double encoded[3] = {stored.redF(), stored.greenF(), stored.blueF()};
    double linear[3];
    for (int i = 0; i < 3; ++i)
        linear[i] = gamma == kSRgbCurve ? srgbToLinear(encoded[i]) : std::pow(encoded[i], gamma);
    int out[3];
    for (int row = 0; row < 3; ++row) {
        const double mixed =
            toSRgb[row][0] * linear[0] + toSRgb[row][1] * linear[1] + toSRgb[row][2] * linear[2];
        out[row] = int(std::lround(linearToSRgb(mixed) * 255));
    }
    return QColor(out[0], out[1], out[2]);
}

} // namespace

QColor p3InSRgb(const QColor& stored) {
    return inSRgb(stored, kP3ToSRgb, kSRgbCurve);
}

QColor adobeInSRgb(const QColor& stored) {
    return inSRgb(stored, kAdobeToSRgb, kAdobeGamma);
}

QImage marked(const QSize& size, const QColor& background, const QRect& marker, const QColor& markerColor,
              QImage::Format format) {
    QImage image(size, format);
    image.fill(background);
    QPainter painter(&image);
    // Source mode overwrites the pixels, alpha included; the default mode would blend a
    // translucent marker with the background.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(marker, markerColor);
    return image;
}

QByteArray encoded(const QImage& image, const char* format, int quality, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

QByteArray exifWithOrientation(quint16 orientation) {
    // The explicit length is needed because the literal holds a zero byte. MM declares big-endian
    // order, which the numbers below must follow.
    QByteArray tiff("MM\0\x2A", 4);
    // The directory starts right after this 8-byte header.
    tiff += bigEndian32(8);
    tiff += bigEndian16(1); // one entry
    // Tag, type (3 is a 16-bit number), count, then a four-byte value field. A short value sits at
    // its front, hence the zeros after the orientation.
    tiff += bigEndian16(0x0112) + bigEndian16(3) + bigEndian32(1) + bigEndian16(orientation) + bigEndian16(0);
    tiff += bigEndian32(0); // no next directory
    return tiff;
}

QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation) {
    const QByteArray payload = QByteArray("Exif\0\0", 6) + exifWithOrientation(orientation);
    // The length includes its own two bytes but not the marker: 6 + 26 bytes of payload give 34.
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + bigEndian16(quint16(payload.size() + 2)) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Unlike the JPEG segment, this chunk holds the bare TIFF data with no Exif prefix.
QByteArray pngWithOrientation(const QByteArray& png, quint16 orientation) {
    const qsizetype afterHeader = 8 + 12 + 13; // signature, then IHDR with its 13 bytes
    return png.left(afterHeader) + pngChunk("eXIf", exifWithOrientation(orientation)) + png.mid(afterHeader);
}

QByteArray webpWithOrientation(const QByteArray& webp, const QSize& size, quint16 orientation) {
    if (!webp.startsWith("RIFF") || webp.mid(8, 4) != "WEBP") {
        ADD_FAILURE() << "not a WebP file";
        return webp;
    }
    QByteArray chunks = webp.mid(12);
    if (chunks.startsWith("VP8X")) {
        // The flags follow the four-letter name and the four-byte length, hence offset 8. The
        // other flags are kept.
        chunks[8] = char(chunks[8] | 0x08); // EXIF present
    } else {
        // A simple file gains the extended header that announces the EXIF chunk.
        // Flags, three reserved bytes, then width and height less one in 24 bits each.
        QByteArray header(11, '\0');
        header[0] = 0x08;
        // These 24-bit fields are written as 32 bits, so the order matters: the width's fourth
        // byte lands on offset 7, where the height then starts. The height's own fourth byte needs
        // the eleventh byte, which is cut off afterwards. A width of 300 is stored as 299, or 2B
        // 01 00.
        qToLittleEndian(quint32(size.width() - 1), header.data() + 4);
        qToLittleEndian(quint32(size.height() - 1), header.data() + 7);
        header.truncate(10);
        QByteArray length(4, '\0');
        qToLittleEndian(quint32(10), length.data());
        chunks = "VP8X" + length + header + chunks;
    }
    const QByteArray exif = exifWithOrientation(orientation);
    QByteArray length(4, '\0');
    qToLittleEndian(quint32(exif.size()), length.data());
    chunks += "EXIF" + length + exif;
    // RIFF chunks are padded to an even length, and the padding is not counted in the chunk's own
    // length.
    if (exif.size() & 1) chunks += '\0';
    QByteArray riffSize(4, '\0');
    // The size counts what follows it: the four letters WEBP and the chunks.
    qToLittleEndian(quint32(chunks.size() + 4), riffSize.data());
    return "RIFF" + riffSize + "WEBP" + chunks;
}

// Walks the segments to the first baseline or progressive frame header and overwrites one byte
// there. The compressed samples stay as they were, so only the header claims the new depth.
QByteArray withPrecision(const QByteArray& jpeg, quint8 bits) {
    QByteArray patched = jpeg;
    int at = 2;
    while (at + 5 <= patched.size() && quint8(patched[at]) == 0xFF) {
        const quint8 code = quint8(patched[at + 1]);
        if (code == 0xC0 || code == 0xC2) {
            patched[at + 4] = char(bits);
            return patched;
        }
        // The stored length leaves out the two marker bytes. The segment from withOrientation has
        // length 34, so the step is 36.
        at += 2 + qFromBigEndian<quint16>(patched.constData() + at + 2);
    }
    ADD_FAILURE() << "no frame header in the JPEG";
    return patched;
}

QByteArray heicClaiming(const QByteArray& heic, quint32 width, quint32 height) {
    QByteArray patched = heic;
    int patches = 0;
    // The boxes are found by name, without walking the box tree. Name, version and flags, width
    // and height take 16 bytes, so the bound keeps both writes inside the data.
    for (qsizetype at = patched.indexOf("ispe"); at >= 0 && at + 16 <= patched.size();
         at = patched.indexOf("ispe", at + 4), ++patches) {
        qToBigEndian(width, patched.data() + at + 8); // after the version and flags
        qToBigEndian(height, patched.data() + at + 12);
    }
    if (patches == 0) ADD_FAILURE() << "no image size in the HEIC";
    return patched;
}

// Copies the pixels into an interleaved libheif picture, labels it with a colour profile, encodes
// it as HEVC and writes the container to memory. The libheif objects are C handles and have to be
// released by hand.
QByteArray heic(const QImage& image, const HeicOptions& options) {
    const bool alpha = image.hasAlphaChannel();
    const int channels = alpha ? 4 : 3;
    const bool deep = options.bits > 8;
    const heif_chroma chroma =
        deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* picture = nullptr;
    heif_image_create(image.width(), image.height(), heif_colorspace_RGB, chroma, &picture);
    heif_image_add_plane(picture, heif_channel_interleaved, image.width(), image.height(), options.bits);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < rgba.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgba64*>(rgba.constScanLine(y));
        // Rows may be padded, so they are found by the stride and not by the width.
        uint8_t* row = plane + qsizetype(y) * stride;
        for (int x = 0; x < rgba.width(); ++x) {
            const quint16 values[4] = {in[x].red(), in[x].green(), in[x].blue(), in[x].alpha()};
            for (int c = 0; c < channels; ++c) {
                // Keeps the top bits of each 16-bit value. At 10 bits the shift is 6, so 65535
                // becomes 1023 in two bytes; at 8 bits, 200 was widened to 51400 and comes back as
                // 200.
                if (deep)
                    qToLittleEndian(quint16(values[c] >> (16 - options.bits)), row + (x * channels + c) * 2);
                else
                    row[x * channels + c] = uint8_t(values[c] >> 8);
            }
        }
    }
    // This only labels the pixels and converts nothing, so the image must already hold Display P3
    // values. Otherwise its ICC profile is used, if it has one.
    if (options.asNclx) {
        heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
        heif_nclx_color_profile_set_color_primaries(nclx, heif_color_primaries_SMPTE_EG_432_1);
        heif_nclx_color_profile_set_transfer_characteristics(nclx,
                                                             heif_transfer_characteristic_IEC_61966_2_1);
        heif_nclx_color_profile_set_matrix_coefficients(nclx, heif_matrix_coefficients_ITU_R_BT_601_6);
        nclx->full_range_flag = 1;
        heif_image_set_nclx_color_profile(picture, nclx);
        heif_nclx_color_profile_free(nclx);
    } else if (const QByteArray icc = image.colorSpace().iccProfile(); !icc.isEmpty()) {
        heif_image_set_raw_color_profile(picture, "prof", icc.constData(), size_t(icc.size()));
    }

    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 92);
    heif_encoding_options* encoding = heif_encoding_options_alloc();
    encoding->image_orientation = heif_orientation(options.orientation);
    encoding->macOS_compatibility_workaround_no_nclx_profile = 0;
    const heif_error encoded = heif_context_encode_image(context, picture, encoder, encoding, nullptr);
    heif_encoding_options_free(encoding);
    heif_encoder_release(encoder);
    heif_image_release(picture);

    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    // A lambda without captures can serve as a C callback, so the array arrives through the target
    // pointer. Appending works whether the data comes in one piece or several.
    writer.write = [](heif_context*, const void* data, size_t size, void* target) {
        static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
    };
    // Skipped after a failed encode, which leaves the array empty, so the one check below covers
    // both encoding and writing.
    if (encoded.code == heif_error_Ok) heif_context_write(context, &writer, &bytes);
    heif_context_free(context);
    if (bytes.isEmpty()) ADD_FAILURE() << "libheif could not encode a HEIC: " << encoded.message;
    return bytes;
}

// The same walk as in withPrecision. Behind the precision byte the height comes first, at offset
// 5, then the width at 7.
QByteArray withFrameSize(const QByteArray& jpeg, quint16 width, quint16 height) {
    QByteArray patched = jpeg;
    int at = 2;
    while (at + 4 <= patched.size() && quint8(patched[at]) == 0xFF) {
        const quint8 code = quint8(patched[at + 1]);
        const int length = qFromBigEndian<quint16>(patched.constData() + at + 2);
        if (code == 0xC0 || code == 0xC2) {
            qToBigEndian(height, patched.data() + at + 5);
            qToBigEndian(width, patched.data() + at + 7);
            return patched;
        }
        at += 2 + length;
    }
    ADD_FAILURE() << "no frame header in the JPEG";
    return patched;
}

QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray header = bigEndian32(width) + bigEndian32(height);
    header += QByteArray("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, deflate, no interlace
    // A complete zlib stream that unpacks to nothing, so a decoder finds valid data but none of
    // the claimed pixels.
    const QByteArray emptyStream("\x78\x9C\x03\x00\x00\x00\x00\x01", 8);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", emptyStream) +
           pngChunk("IEND", {});
}

QString saved(const QString& name, const QByteArray& bytes) {
    const QString path = testing_support::currentHome().tempFolder() + "/" + name;
    QFile file(path);
    // Opening for writing empties an existing file of that name. The file is closed on return,
    // before the caller can use the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "could not write " << path.toStdString();
    return path;
}

// The tolerance is inclusive, and 0 asks for an exact match. A QColor made without alpha is
// opaque, so the pixel must then be opaque too.
bool near(QRgb pixel, const QColor& expected, int tolerance) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance &&
           std::abs(qAlpha(pixel) - expected.alpha()) <= tolerance;
}

} // namespace image_fixtures
