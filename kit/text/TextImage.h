#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace kit::text {

// A picture as the text system places it: pixels together with the size in points it is drawn at,
// which a report sets apart from the pixel count (a 2,000-pixel photo shown one inch wide).
class Image {
public:
    Image() = default;
    // The pixels at one point a pixel, whatever resolution the file they came from declared: the
    // program writes its photos itself and sizes them in pixels.
    explicit Image(const QImage& pixels);
    Image(const QImage& pixels, const QSizeF& size);
    // A picture that draws nothing, of the given size.
    static Image blank(const QSizeF& size);
    // The picture in the file, or a null image when none can be read from it.
    static Image fromFile(const QString& path);

    // Neither pixels nor a size.
    bool isNull() const { return pixels_.isNull() && size_.isEmpty(); }
    // Has an area to draw into: a width and a height above 0.
    bool hasArea() const { return size_.width() > 0 && size_.height() > 0; }
    const QImage& pixels() const { return pixels_; }
    QSizeF size() const { return size_; }
    void setSize(const QSizeF& size) { size_ = size; }

    // The pixels bounded to `dotsPerInch` of the point size, for embedding in a printed file.
    QImage pixelsAtMost(double dotsPerInch) const;
    // Draws the whole picture into `target` (in points), source over, fully opaque, with no more
    // pixels than `dotsPerInch` of the target's size.
    void draw(QPainter& painter, const QRectF& target, double dotsPerInch = 300) const;

private:
    QImage pixels_;
    QSizeF size_;
};

// Where an image of `image` size goes in a box of `box` size: scaled down to fit, never up,
// keeping its proportions, centred, then made integral (origin down, far edges up). An image
// without area gives the null rectangle: it counts as no image.
QRectF fittedRect(const QSizeF& image, const QSizeF& box);

// The same, scaled up as well as down: the largest rectangle of the image's proportions inside the box.
QRectF filledRect(const QSizeF& image, const QSizeF& box);

// `rect` with its origin rounded down and its far edges rounded up.
QRectF integral(const QRectF& rect);

} // namespace kit::text
