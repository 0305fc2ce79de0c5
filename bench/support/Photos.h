#pragma once

#include <QImage>
#include <QSize>

namespace bench_support {

// A photo-like picture of that size: gradients and grain, different for every seed.
QImage photoLike(int seed, const QSize& size = QSize(800, 600));

} // namespace bench_support
