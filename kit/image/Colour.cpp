#include "kit/image/Colour.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QHash>

#include <mutex>

namespace kit::image {

namespace {

// The formats the colour transform works on directly; others are widened to one of them first.
bool transformable(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return true;
    default:
        return false;
    }
}

QImage::Format widened(const QImage& image) {
    const bool alpha = image.hasAlphaChannel();
    if (image.depth() > 32) return alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    return alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// Every photo of a phone carries the same profile, and making a transform anew builds its tables
// anew, which costs as much as converting a mid-size picture: transforms are kept by profile.
QColorTransform toSRgbFrom(const QColorSpace& space) {
    static std::mutex guard;
    static QHash<QByteArray, QColorTransform> transforms;
    const QByteArray profile = space.iccProfile();
    const std::lock_guard lock(guard);
    if (const auto found = transforms.constFind(profile); found != transforms.constEnd()) return *found;
    if (transforms.size() >= 16) transforms.clear();
    return transforms.insert(profile, space.transformationToColorSpace(QColorSpace::SRgb)).value();
}

} // namespace

QImage inSRgb(QImage image) {
    const QColorSpace space = image.colorSpace();
    if (image.isNull() || !space.isValid() || space == QColorSpace(QColorSpace::SRgb)) return image;
    if (!transformable(image.format())) {
        image = image.convertToFormat(widened(image));
        image.setColorSpace(space);
    }
    image.applyColorTransform(toSRgbFrom(space));
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

} // namespace kit::image
