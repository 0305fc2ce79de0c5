#include "support/Photos.h"

#include <QRandomGenerator>

#include <algorithm>

namespace bench_support {

QImage photoLike(int seed, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator grain{quint32(seed)};
    const int w = std::max(1, size.width()), h = std::max(1, size.height());
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(grain.bounded(9)) - 4;
            line[x] = qRgb(std::clamp(x * 255 / w + noise, 0, 255), std::clamp(y * 255 / h - noise, 0, 255),
                           std::clamp((seed * 40 + (x / 40) * 7) % 256 + noise, 0, 255));
        }
    }
    return image;
}

} // namespace bench_support
