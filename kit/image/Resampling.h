#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace kit::image {

// The picture resampled to `size` with a separable Lanczos-3 filter, in linear light and with
// premultiplied alpha, so edges against transparency keep their colour. The filter widens when
// shrinking, which averages fine detail instead of aliasing it; near the borders the taps that fall
// outside are dropped and the rest renormalised. Null for a null image or an empty size.
QImage scaledLanczos(const QImage& image, const QSize& size);

// The part of the picture inside `rect`, in the picture's own pixel coordinates (origin top left),
// clipped to the picture; null when they do not meet.
QImage cropped(const QImage& image, const QRect& rect);

} // namespace kit::image
