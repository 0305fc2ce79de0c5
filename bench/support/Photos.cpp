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

QImage photoLike(int variant) {
    const int width = variant % 2 ? 800 : 600, height = variant % 2 ? 600 : 800;
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator grain(variant);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(grain.bounded(9)) - 4;
            line[x] = qRgb(std::clamp((x + variant * 20) * 255 / width % 256 + noise, 0, 255),
                           std::clamp(y * 255 / height - noise, 0, 255),
                           std::clamp(((x / 30) ^ (y / 30)) * (variant + 1) % 256 + noise, 0, 255));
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
        writer.write(photoLike(variant));
    }
    QDir().mkpath(QFileInfo(static_cast<KRMObraMO*>(artworks.first())->fotoNormalRuta()).path());
    for (int i = 0; i < artworks.size(); ++i)
        QFile::copy(folder + QStringLiteral("/%1.jpg").arg(i % kVariants),
                    static_cast<KRMObraMO*>(artworks[i])->fotoNormalRuta());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench_support
