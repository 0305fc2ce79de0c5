/*
 * Makes repeatable pictures and hands them out as artwork photos. givePhotos encodes a small set
 * of photoLike pictures once, then copies those files in turn to the path each artwork names, so a
 * large studio costs file copies and not JPEG encodings.
 */
#include "support/Photos.h"

#include "store/KRMObraMO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>

#include <algorithm>

namespace bench_support {

namespace {

constexpr int kVariants = 12;

} // namespace

QImage photoLike(int seed, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator grain{quint32(seed)};
    const int w = std::max(1, size.width()), h = std::max(1, size.height());
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(grain.bounded(9)) - 4;
            // The seed shifts the blue channel, over a pattern of 40-pixel blocks: seed 3 starts
            // from 120. Grain of -4 to 4 can leave the byte range at the edges, hence the clamps.
            line[x] = qRgb(std::clamp(x * 255 / w + noise, 0, 255), std::clamp(y * 255 / h - noise, 0, 255),
                           std::clamp((seed * 40 + ((x / 40) ^ (y / 40))) % 256 + noise, 0, 255));
        }
    }
    return image;
}

void givePhotos(const kit::data::ObjectList& artworks, const QString& folder) {
    if (artworks.isEmpty()) return;
    QDir().mkpath(folder);
    for (int variant = 0; variant < kVariants; ++variant) {
        QImageWriter writer(folder + QStringLiteral("/%1.jpg").arg(variant), "jpeg");
        writer.setQuality(80);
        writer.write(photoLike(variant, variant % 2 ? QSize(800, 600) : QSize(600, 800)));
    }
    // Only the first artwork's folder is made, so the others must share it: QFile::copy creates no
    // folders.
    QDir().mkpath(QFileInfo(static_cast<KRMObraMO*>(artworks.first())->fotoNormalRuta()).path());
    for (int i = 0; i < artworks.size(); ++i)
        QFile::copy(folder + QStringLiteral("/%1.jpg").arg(i % kVariants),
                    static_cast<KRMObraMO*>(artworks[i])->fotoNormalRuta());
}

// Needs at least one value; of four it answers the third smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench_support
