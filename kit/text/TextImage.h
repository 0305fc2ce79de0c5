#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <memory>

class QPainter;

namespace kit::text {

// Pictures go into printed files with no more pixels than this many a printed inch.
inline constexpr double kEmbeddedDotsPerInch = 300;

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
    // The picture in the file, or a null image when none can be read from it. With a box, the
    // file is decoded at no more pixels than it needs shown fitted in that box at `dotsPerInch`;
    // its size stays the file's own either way.
    static Image fromFile(const QString& path, const QSizeF& box = {}, double dotsPerInch = 300);
    // The picture in the last of `files`, at that file's size, decoded only when it is drawn and
    // then at no more pixels than it is drawn with, from the first of the files (the same picture
    // at growing sizes) that has that many: a long report holds no pixels of its pictures until
    // a page is drawn. A null image when the last file is no readable picture.
    static Image fromFileWhenDrawn(const QStringList& files);

    // Neither pixels nor a size.
    bool isNull() const { return pixels_.isNull() && size_.isEmpty() && !files_; }
    // Read from its files when drawn (fromFileWhenDrawn).
    bool isDeferred() const { return files_ != nullptr; }
    // The files of a deferred picture, smallest first.
    QStringList files() const { return files_ ? *files_ : QStringList(); }
    // Has an area to draw into: a width and a height above 0.
    bool hasArea() const { return size_.width() > 0 && size_.height() > 0; }
    const QImage& pixels() const { return pixels_; }
    QSizeF size() const { return size_; }
    void setSize(const QSizeF& size) { size_ = size; }

    // The pixels bounded to `dotsPerInch` of the point size, for embedding in a printed file; a
    // deferred picture is decoded for it.
    QImage pixelsAtMost(double dotsPerInch) const;
    // The pixels of a deferred picture decoded with at most `most` pixels on its long side (or, for
    // one at hand, its pixels); null when no file can be read.
    QImage pixelsWithin(int most) const;
    // Draws the whole picture into `target` (in points), source over, fully opaque, with no more
    // pixels than `dotsPerInch` of the target's size.
    void draw(QPainter& painter, const QRectF& target, double dotsPerInch = 300) const;

private:
    QImage pixels_;
    QSizeF size_;
    std::shared_ptr<const QStringList> files_;
};

// The picture of the first of `files` (the same picture at growing sizes) whose long side has at
// least `most` pixels, else of the last one, decoded with at most `most` pixels on its long side;
// null when it cannot be read.
QImage decodeFirstLargeEnough(const QStringList& files, int most);

// Where an image of `image` size goes in a box of `box` size: scaled down to fit, never up,
// keeping its proportions, centred, then made integral (origin down, far edges up). An image
// without area gives the null rectangle: it counts as no image.
QRectF fittedRect(const QSizeF& image, const QSizeF& box);

// The same, scaled up as well as down: the largest rectangle of the image's proportions inside the box.
QRectF filledRect(const QSizeF& image, const QSizeF& box);

// `rect` with its origin rounded down and its far edges rounded up.
QRectF integral(const QRectF& rect);

} // namespace kit::text
