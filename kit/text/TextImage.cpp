/*
 * Loads pictures, thins them out to a wanted resolution, draws them and works out where they go in
 * a box. A picture's size in points is kept apart from its pixels, and `draw` borrows the pixel
 * limit of `pixelsAtMost` by pairing the same pixels with the target's size. The placement
 * functions share `integral`, so their results have whole-number edges.
 */
#include "kit/text/TextImage.h"

#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace kit::text {

Image::Image(const QImage& pixels)
    : pixels_(pixels)
    , size_(pixels.size()) {}

Image::Image(const QImage& pixels, const QSizeF& size)
    : pixels_(pixels)
    , size_(size) {}

Image Image::blank(const QSizeF& size) {
    return Image(QImage(), size);
}

Image Image::fromFile(const QString& path) {
    if (path.isEmpty()) return {};
    QImageReader reader(path);
    // Applies the rotation or mirroring stored in the file; it has to be set before `read`.
    reader.setAutoTransform(true);
    const QImage pixels = reader.read();
    if (pixels.isNull()) return {};
    return Image(pixels);
}

QImage Image::pixelsAtMost(double dotsPerInch) const {
    // Without an area there is no resolution to work out, so the pixels come back as they are.
    if (pixels_.isNull() || !hasArea()) return pixels_;
    const QSize most(int(std::ceil(size_.width() * dotsPerInch / 72.0)),
                     int(std::ceil(size_.height() * dotsPerInch / 72.0)));
    // Only ever reduces. A photo of 2000 by 1500 pixels shown at 72 by 54 points and 300 dots per
    // inch is cut to 300 by 225; one of 200 by 150 stays.
    if (pixels_.width() <= most.width() && pixels_.height() <= most.height()) return pixels_;
    return pixels_.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void Image::draw(QPainter& painter, const QRectF& target, double dotsPerInch) const {
    if (pixels_.isNull() || target.isEmpty()) return;
    // Measured against the target, not this image's own size, so a picture drawn small is thinned
    // to match.
    const QImage pixels = Image(pixels_, target.size()).pixelsAtMost(dotsPerInch);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, pixels);
    painter.restore();
}

// Grows outward: a rectangle from 0.5 to 2.5 becomes one from 0 to 3, so nothing of it is cut off.
QRectF integral(const QRectF& rect) {
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    return QRectF(QPointF(left, top), QPointF(std::ceil(rect.right()), std::ceil(rect.bottom())));
}

QRectF fittedRect(const QSizeF& image, const QSizeF& box) {
    const double w = image.width(), h = image.height();
    const double boxW = box.width(), boxH = box.height();
    // Written as `!(w > 0)` so that NaN is turned away too, along with zero and negative sizes.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !(boxW > 0) || !(boxH > 0))
        return {};
    double width = 0, height = 0;
    // The box is taller in proportion than the image, so width is the limit. An image of 400 by
    // 200 in a box of 100 by 100 becomes 100 by 50, placed at (0, 25).
    if (boxH / boxW > h / w) {
        width = std::min(w, boxW);
        height = h * width / w;
    } else {
        height = std::min(h, boxH);
        width = w * height / h;
    }
    return integral(QRectF((boxW - width) / 2, (boxH - height) / 2, width, height));
}

QRectF filledRect(const QSizeF& image, const QSizeF& box) {
    const double w = image.width(), h = image.height();
    if (!(w > 0) || !(h > 0) || !(box.width() > 0) || !(box.height() > 0)) return {};
    // The smaller ratio keeps both sides inside: for 50 by 25 in 100 by 100 the ratios are 2 and
    // 4, so the result is 100 by 50.
    const double scale = std::min(box.width() / w, box.height() / h);
    const double width = w * scale, height = h * scale;
    return integral(QRectF((box.width() - width) / 2, (box.height() - height) / 2, width, height));
}

} // namespace kit::text
