// Importing a 24-megapixel photo into an artwork, measured against the fastest direct path to the
// same files in the same run:
// - a JPEG (copied, then its mid-size and small files): against a reader's scaled decode to the
//   800-pixel bound and the two JPEG encodes; target at most 1.3, and a peak memory growth of at most
//   60 MB, since the photo is never decoded at full size;
// - a PNG (encoded as the full-size JPEG, then the derived files): against one full decode and the
//   three encodes; target at most 1.3.
// Prints both ratios and the peak memory growth of the JPEG import.

#include "support/Memory.h"
#include "support/Program.h"

#include "store/KRMMO.h"

#include "kit/data/Context.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRounds = 7;

// A picture with the smooth gradients and fine grain of a photo, so neither encoder has it easy.
QImage photoLike() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QRandomGenerator grain(24);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int noise = int(grain.bounded(9)) - 4;
            line[x] = qRgb(std::clamp(x * 255 / kWidth + noise, 0, 255),
                           std::clamp(y * 255 / kHeight - noise, 0, 255),
                           std::clamp(((x / 40) ^ (y / 40)) % 256 + noise, 0, 255));
        }
    }
    return image;
}

void write(const QImage& image, const QString& path, const char* format, int quality) {
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

QSize bound(const QSize& size, int side) {
    return size.scaled(side, side, Qt::KeepAspectRatio);
}

// The derived files straight from a reader and a writer.
void directJpeg(const QString& source, const QString& folder) {
    QImageReader reader(source);
    reader.setScaledSize(bound(reader.size(), 800));
    const QImage mid = reader.read();
    write(mid, folder + "/mid.jpg", "jpeg", 80);
    write(mid.scaled(bound(mid.size(), 200), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
          folder + "/low.jpg", "jpeg", 80);
}

void directPng(const QString& source, const QString& folder) {
    QImageReader reader(source);
    const QImage whole = reader.read();
    write(whole, folder + "/original.jpg", "jpeg", 90);
    const QImage mid =
        whole.scaled(bound(whole.size(), 800), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    write(mid, folder + "/mid.jpg", "jpeg", 80);
    write(mid.scaled(bound(mid.size(), 200), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
          folder + "/low.jpg", "jpeg", 80);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds of one run of `step`, median of the rounds; `after` tidies up outside the clock.
double timed(const std::function<void()>& step, const std::function<void()>& after) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        step();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        after();
    }
    return median(times);
}

void removeFiles(KRMMO* artwork) {
    for (const QString& path :
         {artwork->fotoOriginalRuta(), artwork->fotoNormalRuta(), artwork->fotoMiniaturaRuta()})
        QFile::remove(path);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench_support::useHome(home.path());
    QApplication qt(argc, argv);
    bench_support::LaunchedStudio studio;

    const QString sources = home.path() + "/sources";
    const QString direct = home.path() + "/direct";
    QDir().mkpath(sources);
    QDir().mkpath(direct);
    {
        const QImage picture = photoLike();
        write(picture, sources + "/photo.jpg", "jpeg", 92);
        write(picture, sources + "/photo.png", "png", -1);
    }
    const QString jpeg = sources + "/photo.jpg";
    const QString png = sources + "/photo.png";
    const auto tidyDirect = [&] {
        QDir(direct).removeRecursively();
        QDir().mkpath(direct);
    };

    KRMMO* artwork = nullptr;
    const auto importing = [&](const QString& source) {
        return [&, source] {
            artwork = dynamic_cast<KRMMO*>(
                studio.delegado().managedObjectContext()->insertNewObject(QStringLiteral("Obras")));
            if (!artwork->importarImagenOriginalWithDesdeURL(QUrl::fromLocalFile(source))) {
                std::fprintf(stderr, "the import of %s failed\n", qPrintable(source));
                std::exit(1);
            }
        };
    };
    const auto tidyImport = [&] { removeFiles(artwork); };

    // First, while the heap holds none of the larger figures' buffers.
    malloc_trim(0);
    const qint64 before = bench_support::statusKilobytes("VmRSS:");
    if (!bench_support::resetPeak() || bench_support::statusKilobytes("VmHWM:") > before + 1024) {
        std::fprintf(stderr, "the peak resident size cannot be reset here\n");
        return 1;
    }
    importing(jpeg)();
    const qint64 peak = bench_support::statusKilobytes("VmHWM:");
    tidyImport();
    const double growth = double(peak - before) / 1024.0;

    // Warm both paths once, so the page cache and the codecs' tables are not part of either figure.
    directJpeg(jpeg, direct);
    directPng(png, direct);
    tidyDirect();

    const double jpegDirect = timed([&] { directJpeg(jpeg, direct); }, tidyDirect);
    const double jpegImport = timed(importing(jpeg), tidyImport);
    const double pngDirect = timed([&] { directPng(png, direct); }, tidyDirect);
    const double pngImport = timed(importing(png), tidyImport);

    std::printf("JPEG import: %.1f ms, direct path %.1f ms, ratio %.2f (target <= 1.3)\n", jpegImport,
                jpegDirect, jpegImport / jpegDirect);
    std::printf("JPEG import peak memory growth: %.1f MB (target <= 60)\n", growth);
    std::printf("PNG import: %.1f ms, direct path %.1f ms, ratio %.2f (target <= 1.3)\n", pngImport,
                pngDirect, pngImport / pngDirect);
    return 0;
}
