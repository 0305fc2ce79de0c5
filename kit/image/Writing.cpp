/*
 * Turns a picture into bytes of a chosen format and stores them in a file or a caller's device.
 * Both writeImage overloads lower-case the format name, check picture and format, encode into
 * memory and only then send the bytes on, so an encoder failure leaves the destination untouched.
 * Flattening over white happens inside encoding, when the options ask for it or the format cannot
 * hold alpha. Failures go through one helper that fills the error and returns false, which lets
 * the steps be chained with short-circuit operators.
 */
#include "kit/image/Writing.h"

#include "kit/image/Colour.h"
#include "kit/image/ImageError.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRgba64>
#include <QSaveFile>

#include <algorithm>

namespace kit::image {

namespace {

bool fail(kit::Error* error, ErrorCode code, const QString& description, const QString& reason = {}) {
    kit::setError(error, {errorDomain(), int(code), description, reason});
    return false;
}

// Transparent pixels written to these would come out in whatever colour they hide (usually black).
bool lacksAlpha(const QByteArray& format) {
    // The comparison is exact, so the name must already be in lower case, as both writeImage
    // overloads make it.
    static const QList<QByteArray> opaqueFormats{"jpeg", "jpg", "bmp", "ppm", "pgm", "pbm", "xbm"};
    return opaqueFormats.contains(format);
}

QString notSaved(const QString& name) {
    return name.isEmpty() ? QStringLiteral("The picture could not be saved.")
                          : QStringLiteral("The picture could not be saved as “%1”.").arg(name);
}

bool checkWritable(const QImage& image, const QByteArray& format, kit::Error* error) {
    if (image.isNull())
        return fail(error, ErrorCode::NoImage, QStringLiteral("There is no picture to save."));
    // writableFormats() returns lower-case names, so an upper-case format passed here would be
    // refused even when the encoder exists.
    if (!writableFormats().contains(format))
        return fail(
            error, ErrorCode::UnsupportedFormat,
            QStringLiteral("Pictures cannot be saved in the format “%1”.").arg(QString::fromLatin1(format)));
    return true;
}

// The encoders do not all notice a failing device, so the file is made in memory and written whole.
bool encode(const QImage& image, const QByteArray& format, const WriteOptions& options, QByteArray* bytes,
            const QString& name, kit::Error* error) {
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Scales 0 to 1 onto Qt's 0 to 100: 0.85 gives 85, and 1.7 gives 170, which is clamped to 100.
    // A negative value skips the call and leaves the encoder's default.
    if (options.quality >= 0) writer.setQuality(qBound(0, qRound(options.quality * 100), 100));
    if (options.compression >= 0) writer.setCompression(options.compression);
    const QImage prepared = options.whiteBackground || lacksAlpha(format) ? flattenedOnWhite(image) : image;
    if (!writer.write(prepared))
        return fail(error, ErrorCode::CannotWrite, notSaved(name), writer.errorString());
    return true;
}

bool deliver(const QByteArray& bytes, QIODevice* device, const QString& name, kit::Error* error) {
    // A write may return -1 or take only part of the bytes; either differs from the full size and
    // counts as failure. Nothing is retried, so a device that accepts data piecemeal fails here.
    if (device->write(bytes) != bytes.size())
        return fail(error, ErrorCode::CannotWrite, notSaved(name), device->errorString());
    return true;
}

} // namespace

QImage flattenedOnWhite(const QImage& image) {
    if (!image.hasAlphaChannel()) return image;
    QImage flat;
    if (image.depth() > 32) {
        // QPainter blends 64-bit pixels wrongly in Qt 6.4, and so does its conversion to
        // premultiplied 64-bit, so colour is put over white by hand, exact in 16 bits.
        const bool premultiplied = image.format() == QImage::Format_RGBA64_Premultiplied;
        // Already premultiplied pixels are used as they are; other deep formats become straight
        // 16-bit RGBA. The two cases need different arithmetic below, hence the flag.
        const QImage source = premultiplied ? image : image.convertToFormat(QImage::Format_RGBA64);
        flat = QImage(image.size(), QImage::Format_RGBX64);
        for (int y = 0; y < source.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgba64*>(source.constScanLine(y));
            auto* out = reinterpret_cast<QRgba64*>(flat.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                const quint32 alpha = in[x].alpha();
                const auto over = [&](quint32 colour) {
                    // Straight colour is scaled by alpha, with 32767 added to round to nearest.
                    // The largest product, 65535 * 65535 + 32767, still fits in 32 unsigned bits.
                    // With colour 65535 and alpha 32768 this gives 32768.
                    const quint32 covered = premultiplied ? colour : (colour * alpha + 32767) / 65535;
                    // Adds the white that shows through: 32768 + 65535 - 32768 = 65535, so white
                    // stays white, while black at the same alpha becomes 32767. Adding before
                    // subtracting keeps the unsigned sum from wrapping. The cap matters for
                    // premultiplied input whose colour exceeds its alpha: 40000 at alpha 30000
                    // would reach 75535 and wrap in quint16.
                    return quint16(std::min<quint32>(covered + 65535 - alpha, 65535));
                };
                out[x] = qRgba64(over(in[x].red()), over(in[x].green()), over(in[x].blue()), 65535);
            }
        }
    } else {
        flat = QImage(image.size(), QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so the fill must come before anything is blended
        // onto it. The painter lives only in this block and so has let go of the image before it
        // is returned.
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(QPoint(0, 0), image);
    }
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    // This only labels the pixels and converts nothing, so the colour values keep the meaning they
    // had in the source.
    flat.setColorSpace(image.colorSpace());
    return flat;
}

QList<QByteArray> writableFormats() {
    QList<QByteArray> formats;
    // The list depends on the image plugins Qt finds at run time, so it is asked for anew on each
    // call.
    for (const QByteArray& format : QImageWriter::supportedImageFormats())
        formats.append(format.toLower());
    return formats;
}

bool writeImage(const QImage& image, const QString& path, const WriteOptions& options, kit::Error* error) {
    const QByteArray format = options.format.toLower();
    const QString name = QFileInfo(path).fileName();
    QByteArray bytes;
    if (!checkWritable(image, format, error) || !encode(image, format, options, &bytes, name, error))
        return false;
    // QSaveFile writes to a temporary file and replaces the target in commit(); returning before
    // that leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, ErrorCode::CannotWrite, notSaved(name), file.errorString());
    if (!deliver(bytes, &file, name, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) return fail(error, ErrorCode::CannotWrite, notSaved(name), file.errorString());
    return true;
}

bool writeImage(const QImage& image, QIODevice* device, const WriteOptions& options, kit::Error* error) {
    const QByteArray format = options.format.toLower();
    QByteArray bytes;
    if (!checkWritable(image, format, error)) return false;
    // The device stays the caller's: it must be open already and is not closed here. Unlike the
    // path overload, bytes it took before a failed write cannot be withdrawn.
    if (!device || !device->isWritable())
        return fail(error, ErrorCode::CannotWrite, notSaved({}),
                    QStringLiteral("The destination is not open for writing."));
    return encode(image, format, options, &bytes, {}, error) && deliver(bytes, device, {}, error);
}

bool writeJpeg(const QImage& image, const QString& path, double quality, kit::Error* error) {
    // The colours are converted before the flattening in writeImage, so the blend over white works
    // on sRGB values. The third initialiser is whiteBackground; compression keeps its default.
    return writeImage(inSRgb(image), path, {"jpeg", quality, true}, error);
}

} // namespace kit::image
