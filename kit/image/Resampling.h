#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace kit::image {

// The picture resampled to `size` with a separable Lanczos-3 filter, in linear light and with
// premultiplied alpha, so edges against transparency keep their colour. The filter widens when
// shrinking, which averages fine detail instead of aliasing it; near the borders the taps that fall
// outside are dropped and the rest renormalised. Large pictures are scaled on several cores at once.
// Null for a null image, an empty size or a result too large to allocate.
QImage scaledLanczos(const QImage& image, const QSize& size);

// The size within a bound on the longer side, keeping the aspect ratio: the longer side becomes
// the bound exactly, no side below one pixel. Sizes within the bound are answered as they are.
QSize boundedSize(const QSize& size, int maxPixelSize);
// The picture smoothly reduced to boundedSize (Qt's area-averaging scaler: fast, for previews and
// thumbnails); the picture itself when it already fits.
QImage scaledToBound(const QImage& image, int maxPixelSize);

// The part of the picture inside `rect`, in the picture's own pixel coordinates (origin top left),
// clipped to the picture; null when they do not meet.
QImage cropped(const QImage& image, const QRect& rect);

} // namespace kit::image
