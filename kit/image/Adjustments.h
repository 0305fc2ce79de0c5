#pragma once

#include <QImage>

namespace kit::image {

// Tonal and geometric adjustments of a picture; the defaults leave it as it is. A value that is not
// finite counts as its default.
struct Adjustments {
    double exposure = 0;   // stops: linear light × 2^exposure
    double brightness = 0; // added to every linear channel
    double contrast = 1;   // scales every linear channel around 0.5
    double saturation = 1; // mix with the Rec. 709 luma: 0 is grey, 1 unchanged, above 1 more vivid
    double rotation = 0;   // degrees, positive turns counter-clockwise on screen
};

// Exposure first, then saturation, brightness and contrast, in linear light, then the turn. Quarter
// turns move pixels exactly; any other angle gives the bounding box of the turned picture with
// transparent corners. Neutral settings answer `image` itself, without touching a pixel. Images of
// more than 8 bits a channel are adjusted and answered at 16 bits.
QImage adjusted(const QImage& image, const Adjustments& adjustments);

} // namespace kit::image
