#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace image_fixtures {

// A picture of one colour with a square marker of another.
QImage marked(const QSize& size, const QColor& background, const QRect& marker, const QColor& markerColor,
              QImage::Format format = QImage::Format_RGB32);

QByteArray encoded(const QImage& image, const char* format, int quality = -1, bool progressive = false);

// EXIF data (a TIFF structure) holding only the orientation tag.
QByteArray exifWithOrientation(quint16 orientation);
// The JPEG with an Exif segment carrying the given orientation tag, right after its start marker.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation);
// The PNG with an eXIf chunk carrying the orientation, after its header chunk.
QByteArray pngWithOrientation(const QByteArray& png, quint16 orientation);
// The WebP of a picture of `size` with an EXIF chunk carrying the orientation.
QByteArray webpWithOrientation(const QByteArray& webp, const QSize& size, quint16 orientation);
// The JPEG with the sample precision of its frame header replaced (12 for a 12-bit JPEG).
QByteArray withPrecision(const QByteArray& jpeg, quint8 bits);
struct HeicOptions {
    int orientation = 1; // EXIF-style; libheif writes it as rotation and mirroring
    int bits = 8;        // 8 or 10 a channel
    bool asNclx = false; // a Display P3 colour space as an nclx profile rather than ICC
};
// The HEIC with every image size in its item properties replaced.
QByteArray heicClaiming(const QByteArray& heic, quint32 width, quint32 height);
// The picture as a HEIC file through libheif, stored as it is, its colour space as a profile and
// its alpha kept.
QByteArray heic(const QImage& image, const HeicOptions& options = {});
// The JPEG with the dimensions in its frame header replaced.
QByteArray withFrameSize(const QByteArray& jpeg, quint16 width, quint16 height);
// A well-formed PNG header (checksums right) that claims the given size, with no picture behind it.
QByteArray pngClaiming(quint32 width, quint32 height);

// Writes the bytes to a file of that name in the test's temporary folder; answers its path.
QString saved(const QString& name, const QByteArray& bytes);

// The sRGB colour that shows as a Display P3 or Adobe RGB colour does, worked out from each space's
// published matrices and curves (independently of Qt's colour transforms).
QColor p3InSRgb(const QColor& stored);
QColor adobeInSRgb(const QColor& stored);

// Every channel within `tolerance` of the colour's 8-bit values, alpha included.
bool near(QRgb pixel, const QColor& expected, int tolerance);

} // namespace image_fixtures
