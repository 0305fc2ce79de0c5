/*
 * Finds the EXIF orientation in PNG and WebP data and turns pictures upright.
 * recordedOrientation() picks the container's chunk walker, strips an optional prefix, reads the
 * tag from the TIFF structure and maps it to a Qt transformation, which transformed() can then
 * apply. Offsets and lengths come from the file, so they are checked against the data's size
 * before use; malformed data end up as no turn.
 */
#include "kit/image/Orientation.h"

#include <QColorSpace>
#include <QTransform>
#include <QtEndian>

namespace kit::image {

namespace {

using Transformations = QImageIOHandler::Transformations;

// EXIF data start with a TIFF header; some writers put the JPEG segment's "Exif\0\0" before it.
QByteArrayView tiffOf(QByteArrayView exif) {
    if (exif.startsWith(QByteArrayView("Exif\0\0", 6))) exif = exif.sliced(6);
    return exif;
}

// Tag 0x0112 of the first image directory; 0 when it is absent or the data are malformed.
int orientationTag(QByteArrayView tiff) {
    if (tiff.size() < 8) return 0;
    const bool little = tiff.startsWith(QByteArrayView("II*\0", 4));
    if (!little && !tiff.startsWith(QByteArrayView("MM\0*", 4))) return 0;
    const auto* bytes = reinterpret_cast<const uchar*>(tiff.data());
    const auto read16 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint16>(bytes + at) : qFromBigEndian<quint16>(bytes + at);
    };
    const auto read32 = [&](qsizetype at) {
        return little ? qFromLittleEndian<quint32>(bytes + at) : qFromBigEndian<quint32>(bytes + at);
    };
    // Held in 64 bits so that adding to a large 32-bit offset from the file cannot wrap round and
    // pass the size checks.
    const qint64 directory = read32(4);
    if (directory + 2 > tiff.size()) return 0;
    const int entries = read16(directory);
    for (int i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow the two-byte count: with the directory at 8, entry 0 starts
        // at 10 and entry 1 at 22.
        const qint64 entry = directory + 2 + qint64(i) * 12;
        if (entry + 12 > tiff.size()) return 0;
        if (read16(entry) != 0x0112) continue;
        // Type 3 is a 16-bit SHORT. A single one fits in the entry itself, at byte 8, instead of
        // being stored elsewhere and pointed to.
        const bool oneShort = read16(entry + 2) == 3 && read32(entry + 4) == 1;
        return oneShort ? read16(entry + 8) : 0;
    }
    return 0;
}

// PNG: length, type, data, checksum, from the signature to IEND.
QByteArrayView pngExif(QByteArrayView png) {
    // Skips the PNG signature. The 12 in the checks below is a chunk's fixed cost: length, type
    // and checksum of four bytes each.
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const qint64 length = qFromBigEndian<quint32>(png.data() + at);
        const QByteArrayView type = png.sliced(at + 4, 4);
        // The loop condition keeps the right side from going negative, so a chunk that claims more
        // than is left ends the search.
        if (length > png.size() - at - 12) return {};
        if (type == "eXIf") return png.sliced(at + 8, length);
        if (type == "IEND") return {};
        at += 12 + length;
    }
    return {};
}

// WebP: a RIFF container of chunks, each padded to an even length.
QByteArrayView webpExif(QByteArrayView webp) {
    if (webp.size() < 12 || !webp.startsWith("RIFF") || webp.sliced(8, 4) != "WEBP") return {};
    qsizetype at = 12;
    while (at + 8 <= webp.size()) {
        const qint64 length = qFromLittleEndian<quint32>(webp.data() + at + 4);
        if (length > webp.size() - at - 8) return {};
        if (webp.sliced(at, 4) == "EXIF") return webp.sliced(at + 8, length);
        // The stored length leaves out the padding byte: a chunk of 13 bytes advances by 8 + 13 +
        // 1 = 22.
        at += 8 + length + (length & 1);
    }
    return {};
}

} // namespace

Transformations transformationOfExif(int orientation) {
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    // Covers 1, which is upright, the 0 that orientationTag returns for a missing tag, and values
    // outside the EXIF range.
    default:
        return QImageIOHandler::TransformationNone;
    }
}

Transformations recordedOrientation(const QByteArray& data, const QByteArray& format) {
    QByteArrayView exif;
    // Other formats leave the view empty and so get no turn.
    if (format == "png")
        exif = pngExif(data);
    else if (format == "webp")
        exif = webpExif(data);
    return exif.isEmpty() ? QImageIOHandler::TransformationNone
                          : transformationOfExif(orientationTag(tiffOf(exif)));
}

// Mirror and flip first, then the quarter turn clockwise, as the EXIF orientations are defined.
QImage transformed(QImage image, Transformations transformation) {
    if (transformation == QImageIOHandler::TransformationNone || image.isNull()) return image;
    // Saved before the turns below and put back at the end.
    const QColorSpace space = image.colorSpace();
    // Qt's value for this turn combines the mirror, flip and quarter-turn bits. The branch below
    // would reach the same result in two steps; this does it in one.
    if (transformation == QImageIOHandler::TransformationRotate270) {
        image = image.transformed(QTransform().rotate(270));
    } else {
        // A half turn has the mirror and flip bits both set, so it is completed here without a
        // rotation.
        image = std::move(image).mirrored(transformation & QImageIOHandler::TransformationMirror,
                                          transformation & QImageIOHandler::TransformationFlip);
        if (transformation & QImageIOHandler::TransformationRotate90)
            image = image.transformed(QTransform().rotate(90));
    }
    // QImage::transformed drops the colour space.
    image.setColorSpace(space);
    return image;
}

} // namespace kit::image
