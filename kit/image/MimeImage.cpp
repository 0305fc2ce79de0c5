/*
 * Answers whether dragged or pasted data hold a picture, in two depths: a header test, then a
 * small decode run only once that test passes. Both take the same source in the same order: local
 * file, decoded image, encoded bytes. A file that fails ends the search, with no fallback to the
 * image data.
 */
#include "kit/image/MimeImage.h"

#include "kit/image/Decoding.h"
#include "kit/image/HeifReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace kit::image {

namespace {

// A 4000 × 3000 photo is decoded to 64 × 48.
constexpr int kCheckSide = 64;

bool readable(QImageReader& reader) {
    // A reader that recognises the format but cannot tell the size beforehand counts as
    // unreadable.
    return reader.canRead() && reader.size().isValid();
}

// The first image/* bytes that read as a picture, or none.
QByteArray imageBytes(const QMimeData& data) {
    for (const QString& format : data.formats()) {
        if (!format.startsWith(QLatin1String("image/"))) continue;
        QByteArray bytes = data.data(format);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (readable(reader)) return bytes;
    }
    return {};
}

// Qt has no HEIF reader; the file's first bytes tell one that the decoders here read.
bool isHeifFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && HeifReader::canRead(file.read(64));
}

bool hasDecodedImage(const QMimeData& data) {
    // The null check matters because hasImage can hold for data that do not convert to a QImage.
    return data.hasImage() && !qvariant_cast<QImage>(data.imageData()).isNull();
}

} // namespace

QString imageFileOf(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    // Only the first URL counts; a web address or a folder there leaves the choice to the image
    // data.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return {};
    const QString path = urls.first().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

bool canMakeImage(const QMimeData& data) {
    const QString file = imageFileOf(data);
    if (!file.isEmpty()) {
        QImageReader reader(file);
        return readable(reader) || isHeifFile(file);
    }
    return hasDecodedImage(data) || !imageBytes(data).isEmpty();
}

bool decodesImage(const QMimeData& data) {
    if (!canMakeImage(data)) return false;
    const QString file = imageFileOf(data);
    if (!file.isEmpty()) return !decodeBounded(file, kCheckSide).isNull();
    if (hasDecodedImage(data)) return true;
    // Not empty here: canMakeImage passed with neither file nor decoded image.
    QByteArray bytes = imageBytes(data);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return !decodeBounded(&buffer, kCheckSide).isNull();
}

} // namespace kit::image
