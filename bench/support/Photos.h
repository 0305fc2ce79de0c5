#pragma once

#include "kit/data/Object.h"

#include <QImage>
#include <QString>

#include <vector>

namespace bench_support {

// A mid-size photo with the gradients and grain of a real one, portrait or landscape by `variant`.
QImage photoLike(int variant);

// Gives each artwork a mid-size photo file: twelve photo-like JPEG files written once into
// `folder`, copied in turn.
void givePhotos(const kit::data::ObjectList& artworks, const QString& folder);

// The median of the figures of several rounds.
double median(std::vector<double> values);

} // namespace bench_support
