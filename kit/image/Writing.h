#pragma once

#include "kit/core/Error.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

class QIODevice;

namespace kit::image {

struct WriteOptions {
    QByteArray format = "png";    // a name from writableFormats(): "jpeg", "png", "bmp" ...
    double quality = -1;          // 0 (smallest file) to 1 (best picture); negative: the format's own
    bool whiteBackground = false; // composite over white first; formats without alpha always are
    int compression = -1;         // the encoder's compression (TIFF: 0 none, 1 LZW); negative: its own
};

// The formats this machine can write, lower case.
QList<QByteArray> writableFormats();

// Writes the picture to the file as a whole: the file appears complete or not at all (an existing
// file stays as it was when writing fails). False with *error filled on any failure.
bool writeImage(const QImage& image, const QString& path, const WriteOptions& options,
                kit::Error* error = nullptr);
bool writeImage(const QImage& image, QIODevice* device, const WriteOptions& options,
                kit::Error* error = nullptr);

// The picture composited over white, without alpha, in its own colour space and depth; the picture
// itself when it has no alpha.
QImage flattenedOnWhite(const QImage& image);

// A JPEG with the given quality (0 to 1) and a white background under transparent pixels, in sRGB
// (a picture in another colour space is converted).
bool writeJpeg(const QImage& image, const QString& path, double quality, kit::Error* error = nullptr);

} // namespace kit::image
