#pragma once

#include "kit/core/Error.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

class QIODevice;

namespace kit::image {

// Pictures with more pixels than this are refused before anything is decoded, so a file whose
// header claims absurd dimensions cannot exhaust memory.
inline constexpr qint64 kMaxDecodedPixels = 400'000'000;

// Every decode turns the picture upright by its orientation (EXIF in JPEG, PNG, TIFF and WebP; the
// container's own in HEIF), reads the full picture (never an embedded preview) and answers it in
// sRGB, converted through the file's colour profile. JPEG, PNG, TIFF, WebP and HEIF/HEIC among
// others are read. A file that is not a readable picture, a damaged or truncated one, a 12-bit JPEG
// and one over kMaxDecodedPixels give a null image and fill *error. Files are read, never mapped.
//
// The first decode raises QImageReader's process-wide allocation limit so that pictures up to
// kMaxDecodedPixels at 16 bits per channel can be allocated; the pixel check above guards instead.

QImage decodeFull(const QString& path, kit::Error* error = nullptr);
QImage decodeFull(QIODevice* device, kit::Error* error = nullptr);
// Bytes already in memory, as a pasteboard or a contact card holds them.
QImage decodeFull(const QByteArray& data, kit::Error* error = nullptr);

// The picture upright with its longer side at most maxPixelSize; smaller pictures are not enlarged.
// Formats that can (JPEG) decode at the reduced size, so the full picture is never held in memory.
QImage decodeBounded(const QString& path, int maxPixelSize, kit::Error* error = nullptr);
QImage decodeBounded(QIODevice* device, int maxPixelSize, kit::Error* error = nullptr);

// The name patterns ("*.jpg", "*.heic", ...) of the picture files read here, for a file chooser.
QStringList decodableNamePatterns();

} // namespace kit::image
