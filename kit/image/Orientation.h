#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>

namespace kit::image {

// The turn that an EXIF orientation (1 to 8) asks for; none for any other value.
QImageIOHandler::Transformations transformationOfExif(int orientation);

// The orientation recorded in the EXIF data of a PNG (its eXIf chunk) or a WebP file (its EXIF
// chunk), whose readers do not apply it; none when the file records none or is another format.
QImageIOHandler::Transformations recordedOrientation(const QByteArray& data, const QByteArray& format);

// The picture turned upright by the transformation, colour space kept.
QImage transformed(QImage image, QImageIOHandler::Transformations transformation);

} // namespace kit::image
