/*
 * Keeps a picture either as decoded pixels or as a list of files read only on drawing, and works
 * out where it goes in a box. Drawing and embedding meet in pixelsAtMost, which turns a size in
 * points into a pixel limit at 72 points an inch, then scales the pixels at hand or decodes a file
 * through pixelsWithin. Failures travel as null images or null rectangles, which callers have to
 * test for.
 */
#include "kit/text/TextImage.h"

#include "kit/image/Decoding.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kit::text {

namespace {

// The picture's size turned upright, read from the file's header alone; invalid when the file is
// no readable picture.
QSize uprightSize(const QString& path) {
    // A reader of a missing file tries every image format before it gives up: a long list of
    // artworks without photos would pay that for each.
    if (path.isEmpty() || !QFileInfo::exists(path)) return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize own = reader.size();
    // The reader reports the size as stored, even with auto-transform on. The Rotate90 bit is also
    // part of the 270-degree turn, so this one test covers both.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) own.transpose();
    return own;
}

} // namespace

Image::Image(const QImage& pixels)
    : pixels_(pixels)
    , size_(pixels.size()) {}

Image::Image(const QImage& pixels, const QSizeF& size)
    : pixels_(pixels)
    , size_(size) {}

Image Image::blank(const QSizeF& size) {
    return Image(QImage(), size);
}

Image Image::fromFile(const QString& path, const QSizeF& box, double dotsPerInch) {
    if (path.isEmpty()) return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize own = reader.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) own.transpose();
    const QRectF shown = own.isValid() && !box.isEmpty() ? fittedRect(QSizeF(own), box) : QRectF();
    if (!shown.isEmpty()) {
        // A 3000 by 2000 photo in a 144 by 144 box is shown at 144 by 96 points, so 300 dots an
        // inch gives 600 by 400 pixels. Bounding by the file's own size keeps a small picture from
        // being enlarged.
        QSize most = (shown.size() * dotsPerInch / 72.0).toSize().boundedTo(own);
        // The bound applies to the picture as stored, before it is turned upright.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) most.transpose();
        // A side that rounds to 0 drops the bound, and the picture is decoded whole.
        if (most.width() > 0 && most.height() > 0) reader.setScaledSize(most);
    }
    const QImage pixels = reader.read();
    if (pixels.isNull()) return {};
    return Image(pixels, own.isValid() ? QSizeF(own) : QSizeF(pixels.size()));
}

Image Image::fromFileWhenDrawn(const QStringList& files) {
    const QSize own = files.isEmpty() ? QSize() : uprightSize(files.last());
    if (!own.isValid() || own.isEmpty()) return {};
    Image image = blank(QSizeF(own));
    image.files_ = std::make_shared<const QStringList>(files);
    return image;
}

QImage Image::pixelsWithin(int most) const {
    return files_ ? decodeFirstLargeEnough(*files_, most) : pixels_;
}

QImage decodeFirstLargeEnough(const QStringList& files, int most) {
    if (most < 1) return {};
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The last file is tried whatever its size. With long sides of 200, 800 and 3000 and
        // `most` at 600, the first is skipped by its header and the second is decoded; should that
        // fail, the loop goes on to the third.
        const bool last = i + 1 == files.size();
        if (!last) {
            const QSize own = uprightSize(files[i]);
            if (!own.isValid() || std::max(own.width(), own.height()) < most) continue;
        }
        const QImage pixels = kit::image::decodeBounded(files[i], most);
        if (!pixels.isNull() || last) return pixels;
    }
    return {};
}

QImage Image::pixelsAtMost(double dotsPerInch) const {
    if (files_) {
        if (!hasArea()) return {};
        return pixelsWithin(int(std::ceil(std::max(size_.width(), size_.height()) * dotsPerInch / 72.0)));
    }
    if (pixels_.isNull() || !hasArea()) return pixels_;
    // Rounding up keeps a fraction of a pixel from being lost: 100 points at 300 dots an inch
    // allow 417 pixels.
    const QSize most(int(std::ceil(size_.width() * dotsPerInch / 72.0)),
                     int(std::ceil(size_.height() * dotsPerInch / 72.0)));
    if (pixels_.width() <= most.width() && pixels_.height() <= most.height()) return pixels_;
    return pixels_.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void Image::draw(QPainter& painter, const QRectF& target, double dotsPerInch) const {
    if ((pixels_.isNull() && !files_) || target.isEmpty()) return;
    // The copy takes the target's size, so the pixel limit follows the area drawn into and this
    // image's own size stays unchanged.
    Image shown = *this;
    shown.setSize(target.size());
    const QImage pixels = shown.pixelsAtMost(dotsPerInch);
    if (pixels.isNull()) return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, pixels);
    painter.restore();
}

QRectF integral(const QRectF& rect) {
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    return QRectF(QPointF(left, top), QPointF(std::ceil(rect.right()), std::ceil(rect.bottom())));
}

QRectF fittedRect(const QSizeF& image, const QSizeF& box) {
    const double w = image.width(), h = image.height();
    const double boxW = box.width(), boxH = box.height();
    // Written as negated comparisons so that NaN is refused as well.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !(boxW > 0) || !(boxH > 0))
        return {};
    double width = 0, height = 0;
    // A box taller in proportion than the image makes the width the limit: 400 by 200 in 100 by
    // 100 gives 100 by 50, placed at y 25.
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
    // The smaller ratio wins: 50 by 20 in 100 by 100 is doubled to 100 by 40, at y 30.
    const double scale = std::min(box.width() / w, box.height() / h);
    const double width = w * scale, height = h * scale;
    return integral(QRectF((box.width() - width) / 2, (box.height() - height) / 2, width, height));
}

} // namespace kit::text
