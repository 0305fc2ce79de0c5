// The photo editor's two costly steps, each measured against a reference in the same run:
// - one slider step on a 1600 × 1200 preview (the whole adjustment chain: exposure, colour controls,
//   turn) against one conversion of that picture to float RGBA and back; target at most 4;
// - exporting a 24-megapixel picture at 50 % with Lanczos-3 against Qt's smooth scaling of the same
//   picture to the same size; target at most 4.
// Prints both ratios.

#include "store/QORImagenes.h"
#include "support/Photos.h"

#include "kit/image/Resampling.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 9;

// Milliseconds of one run, the median of the rounds.
double timed(const std::function<void()>& step) {
    step(); // warm tables and caches
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        step();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

volatile qint64 sink = 0;

void keep(const QImage& image) {
    sink = sink + image.width() + image.constBits()[0];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qt(argc, argv);

    const QImage preview = bench_support::photoLike(7, QSize(1600, 1200));
    const QVariantMap step{{"exposicion", 0.4f},
                           {"brillo", 0.05f},
                           {"contraste", 1.2f},
                           {"saturacion", 1.3f},
                           {"rotacion", 90.0}};
    const double chain = timed([&] { keep(QORImagenes::aplicarFiltro(preview, step)); });
    const double conversion = timed([&] {
        keep(preview.convertToFormat(QImage::Format_RGBA32FPx4).convertToFormat(QImage::Format_RGB32));
    });

    const QImage photo = bench_support::photoLike(7, QSize(6000, 4000));
    const QSize half(3000, 2000);
    const double lanczos = timed([&] { keep(kit::image::scaledLanczos(photo, half)); });
    const double smooth =
        timed([&] { keep(photo.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)); });

    std::printf(
        "Slider step on 1600 x 1200: %.1f ms, float RGBA round trip %.1f ms, ratio %.2f (target <= 4)\n",
        chain, conversion, chain / conversion);
    std::printf(
        "Export of 24 MP at 50%%: Lanczos-3 %.1f ms, smooth scaling %.1f ms, ratio %.2f (target <= 4)\n",
        lanczos, smooth, lanczos / smooth);
    return 0;
}
