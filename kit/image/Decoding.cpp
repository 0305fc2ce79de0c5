#include "kit/image/Decoding.h"

#include "kit/image/Colour.h"
#include "kit/image/HeifReader.h"
#include "kit/image/ImageError.h"
#include "kit/image/Orientation.h"
#include "kit/image/Resampling.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace kit::image {

namespace {

constexpr int kWholePicture = 0;

void allowLargePictures() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Eight bytes a pixel: 16-bit RGBA is the deepest format a reader hands back.
        constexpr qint64 megabyte = 1024 * 1024;
        QImageReader::setAllocationLimit(int((kMaxDecodedPixels * 8 + megabyte - 1) / megabyte));
    });
}

QString subject(const QString& name) {
    return name.isEmpty() ? QStringLiteral("The picture") : QStringLiteral("The file “%1”").arg(name);
}

QImage fail(kit::Error* error, ErrorCode code, const QString& description, const QString& reason = {}) {
    kit::setError(error, {errorDomain, int(code), description, reason});
    return {};
}

// Index of the 0xFF that starts the first marker after entropy-coded data, or size when there is none.
qsizetype endOfEntropyData(const uchar* bytes, qsizetype at, qsizetype size) {
    while (at < size) {
        const void* found = std::memchr(bytes + at, 0xFF, size_t(size - at));
        if (!found) return size;
        qsizetype code = static_cast<const uchar*>(found) - bytes + 1;
        while (code < size && bytes[code] == 0xFF)
            ++code;
        if (code >= size) return size;
        const bool stuffedOrRestart = bytes[code] == 0x00 || (bytes[code] >= 0xD0 && bytes[code] <= 0xD7);
        if (!stuffedOrRestart) return code - 1;
        at = code + 1;
    }
    return size;
}

// The JPEG decoder fills a truncated picture with grey and reports success, so the structure is
// walked first: the data must reach their end-of-image marker.
bool jpegIsComplete(const QByteArray& data) {
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    qsizetype at = 2;
    while (at < size) {
        if (bytes[at] != 0xFF) return false;
        while (at < size && bytes[at] == 0xFF)
            ++at;
        if (at >= size) return false;
        const uchar code = bytes[at++];
        if (code == 0xD9) return true;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;
        if (at + 2 > size) return false;
        const int length = (bytes[at] << 8) | bytes[at + 1];
        if (length < 2 || at + length > size) return false;
        at += length;
        if (code == 0xDA) at = endOfEntropyData(bytes, at, size);
    }
    return false;
}

// The sample precision in a JPEG's frame header; 0 when the data are no JPEG or have no frame.
int jpegPrecision(const QByteArray& data) {
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return 0;
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != 0xFF) return 0;
        const uchar code = bytes[at + 1];
        if (code == 0xFF) {
            ++at;
            continue;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
            at += 2;
            continue;
        }
        if (code == 0xDA || code == 0xD9) return 0;
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) return at + 4 < size ? bytes[at + 4] : 0;
        at += 2 + ((bytes[at + 2] << 8) | bytes[at + 3]);
    }
    return 0;
}

QImage tooLarge(kit::Error* error, const QString& name, const QSize& size) {
    return fail(error, ErrorCode::TooLarge, subject(name) + QStringLiteral(" is too large to open."),
                QStringLiteral("It measures %1 × %2 pixels; pictures of up to %3 megapixels can be opened.")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(kMaxDecodedPixels / 1'000'000));
}

bool overLimit(const QSize& size) {
    return size.isValid() && qint64(size.width()) * size.height() > kMaxDecodedPixels;
}

QImage damaged(kit::Error* error, const QString& name, const QString& reason) {
    return fail(error, ErrorCode::Damaged, subject(name) + QStringLiteral(" is damaged or incomplete."),
                reason);
}

// Within the bound first, so the colour transform works on as few pixels as need it; then into sRGB
// while the picture still carries its colour space, which turning it drops.
QImage finished(QImage image, QImageIOHandler::Transformations turn, int maxPixelSize) {
    if (maxPixelSize != kWholePicture && std::max(image.width(), image.height()) > maxPixelSize)
        image = scaledToBound(image, maxPixelSize);
    return transformed(inSRgb(std::move(image)), turn);
}

QImage decodeHeif(const QByteArray& data, const QString& name, int maxPixelSize, kit::Error* error) {
    HeifReader reader(data);
    if (!reader.isOpen()) return damaged(error, name, reader.errorString());
    if (overLimit(reader.size())) return tooLarge(error, name, reader.size());
    QImage image = reader.read();
    if (image.isNull()) return damaged(error, name, reader.errorString());
    return finished(std::move(image), QImageIOHandler::TransformationNone, maxPixelSize);
}

QImage decodeData(const QByteArray& data, const QString& name, int maxPixelSize, kit::Error* error) {
    allowLargePictures();
    if (HeifReader::canRead(data)) return decodeHeif(data, name, maxPixelSize, error);

    // The JPEG library here reads 8-bit samples only; a deeper file is sound, just not readable.
    if (const int precision = jpegPrecision(data); precision > 8)
        return fail(error, ErrorCode::UnsupportedDepth,
                    subject(name) + QStringLiteral(" is a %1-bit JPEG that cannot be read.").arg(precision),
                    QStringLiteral("Only JPEG pictures of 8 bits a channel can be opened. Saved as TIFF, PNG "
                                   "or an 8-bit JPEG, the picture can be imported."));

    QByteArray unowned = data;
    QBuffer buffer(&unowned);
    buffer.open(QIODevice::ReadOnly);
    // The turn is applied here rather than by the reader, which would drop the colour space.
    QImageReader reader(&buffer);

    if (!reader.canRead())
        return fail(error, ErrorCode::NotAnImage,
                    subject(name) + QStringLiteral(" is not a picture in a readable format."),
                    QStringLiteral("It may be empty, or hold something other than a picture."));

    const QSize stored = reader.size();
    if (overLimit(stored)) return tooLarge(error, name, stored);

    if (reader.format() == "jpeg" && !jpegIsComplete(data))
        return damaged(error, name, QStringLiteral("The file ends before the picture does."));

    // Readers that do not apply the EXIF orientation of their format (PNG, WebP) are helped here.
    const QImageIOHandler::Transformations turn = reader.supportsOption(QImageIOHandler::ImageTransformation)
                                                      ? reader.transformation()
                                                      : recordedOrientation(data, reader.format());

    // The scaled size applies to the picture as stored, before the orientation turns it.
    if (maxPixelSize != kWholePicture && stored.isValid()) {
        const bool turned = turn & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? stored.transposed() : stored;
        const QSize target = boundedSize(upright, maxPixelSize);
        if (target != upright) reader.setScaledSize(turned ? target.transposed() : target);
    }

    QImage image = reader.read();
    if (image.isNull()) return damaged(error, name, reader.errorString());
    // A reader that could not tell the size beforehand decoded the whole picture.
    return finished(std::move(image), turn, maxPixelSize);
}

QImage decodeFile(const QString& path, int maxPixelSize, kit::Error* error) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, ErrorCode::CannotOpen, subject(name) + QStringLiteral(" could not be opened."),
                    file.errorString());
    // Read, never mapped: a file that shrinks while it is decoded (a sync client or a camera still
    // writing it) would kill the program through a mapping; read, it is merely short.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(error, ErrorCode::CannotOpen, subject(name) + QStringLiteral(" could not be read."),
                    file.errorString());
    return decodeData(bytes, name, maxPixelSize, error);
}

QImage decodeDevice(QIODevice* device, int maxPixelSize, kit::Error* error) {
    const auto* file = qobject_cast<QFileDevice*>(device);
    const QString name = file ? QFileInfo(file->fileName()).fileName() : QString();
    if (!device || !device->isReadable())
        return fail(error, ErrorCode::CannotOpen, subject(name) + QStringLiteral(" could not be opened."),
                    QStringLiteral("It is not open for reading."));
    return decodeData(device->readAll(), name, maxPixelSize, error);
}

QImage refuseBound(kit::Error* error, int maxPixelSize) {
    return fail(
        error, ErrorCode::InvalidSize, QStringLiteral("The picture cannot be made that small."),
        QStringLiteral("A size of %1 pixels was asked for; at least one pixel is needed.").arg(maxPixelSize));
}

} // namespace

QImage decodeFull(const QString& path, kit::Error* error) {
    return decodeFile(path, kWholePicture, error);
}

QImage decodeFull(QIODevice* device, kit::Error* error) {
    return decodeDevice(device, kWholePicture, error);
}

QImage decodeFull(const QByteArray& data, kit::Error* error) {
    return decodeData(data, {}, kWholePicture, error);
}

QImage decodeBounded(const QString& path, int maxPixelSize, kit::Error* error) {
    if (maxPixelSize < 1) return refuseBound(error, maxPixelSize);
    return decodeFile(path, maxPixelSize, error);
}

QImage decodeBounded(QIODevice* device, int maxPixelSize, kit::Error* error) {
    if (maxPixelSize < 1) return refuseBound(error, maxPixelSize);
    return decodeDevice(device, maxPixelSize, error);
}

QStringList decodableNamePatterns() {
    QStringList suffixes;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        suffixes << QString::fromLatin1(format);
    // Qt has no HEIF reader: those pictures go through libheif.
    suffixes << QStringLiteral("heic") << QStringLiteral("heif");
    suffixes.removeDuplicates();
    // Cameras name their files in capitals, and some desktops' choosers match case.
    QStringList patterns;
    for (const QString& suffix : std::as_const(suffixes))
        patterns << QStringLiteral("*.") + suffix << QStringLiteral("*.") + suffix.toUpper();
    return patterns;
}

} // namespace kit::image
