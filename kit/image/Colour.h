#pragma once

#include <QImage>

namespace kit::image {

// The picture in sRGB through its colour space's own transform (a Display P3 or Adobe RGB photo
// keeps its look); a picture without a colour space is taken to be sRGB already and answered as it
// is. The result carries the sRGB colour space, and keeps its alpha and depth.
QImage inSRgb(QImage image);

} // namespace kit::image
