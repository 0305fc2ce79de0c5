#pragma once

#include "kit/data/Object.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace bench_support {

// A photo-like picture of that size: gradients and grain, different for every seed.
QImage photoLike(int seed, const QSize& size = QSize(800, 600));

// Gives each artwork a mid-size photo file: twelve photo-like JPEG files, portrait and landscape,
// written once into `folder`, copied in turn.
void givePhotos(const kit::data::ObjectList& artworks, const QString& folder);

// The median of the figures of several rounds.
double median(std::vector<double> values);

} // namespace bench_support
