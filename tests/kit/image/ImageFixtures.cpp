#include "ImageFixtures.h"

#include "TempHome.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>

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

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    return bigEndian32(quint32(data.size())) + type + data + bigEndian32(crc32(type + data));
}

} // namespace

QImage marked(const QSize& size, const QColor& background, const QRect& marker, const QColor& markerColor,
              QImage::Format format) {
    QImage image(size, format);
    image.fill(background);
    QPainter painter(&image);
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

QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation) {
    QByteArray tiff("MM\0\x2A", 4);
    tiff += bigEndian32(8);
    tiff += bigEndian16(1); // one entry
    tiff += bigEndian16(0x0112) + bigEndian16(3) + bigEndian32(1) + bigEndian16(orientation) + bigEndian16(0);
    tiff += bigEndian32(0); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + bigEndian16(quint16(payload.size() + 2)) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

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
    const QByteArray emptyStream("\x78\x9C\x03\x00\x00\x00\x00\x01", 8);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", emptyStream) +
           pngChunk("IEND", {});
}

QString saved(const QString& name, const QByteArray& bytes) {
    const QString path = testing_support::currentHome().tempFolder() + "/" + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "could not write " << path.toStdString();
    return path;
}

bool near(QRgb pixel, const QColor& expected, int tolerance) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance &&
           std::abs(qAlpha(pixel) - expected.alpha()) <= tolerance;
}

} // namespace image_fixtures
