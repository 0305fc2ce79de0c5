// Importing large photos into an artwork, measured against the fastest direct path to the same
// files in the same run:
// - a 24-megapixel JPEG (copied, then its mid-size and small files): against a reader's scaled
//   decode to the 800-pixel bound and the two JPEG encodes; target at most 1.3, and a peak memory
//   growth of at most 60 MB, since the photo is never decoded at full size;
// - a PNG (encoded as the full-size JPEG, then the derived files): against one full decode and the
//   three encodes; target at most 1.3;
// - a 12-megapixel HEIC (decoded, encoded as the full-size JPEG, then the derived files): against
//   libheif's decode of it and the two derived encodes; target at most 1.3;
// - the 24-megapixel JPEG in Display P3: against the same JPEG without a profile, the conversion
//   of its derived files to sRGB adds at most 15 %.
// Prints the ratios and the peak memory growth of each import.

#include "support/LaunchedStudio.h"
#include "support/Memory.h"
#include "support/Photos.h"

#include "store/KRMMO.h"

#include "kit/data/Context.h"

#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <libheif/heif.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

constexpr QSize k24Megapixels(6000, 4000);
constexpr QSize k12Megapixels(4032, 3024);
constexpr int kRounds = 7;
// The JPEG imports take tens of milliseconds, where a busy machine's noise weighs most.
constexpr int kQuickRounds = 25;

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// A phone's HEIC: 8-bit 4:2:0 HEVC with a Display P3 profile. The fastest preset keeps the setting-up
// short; decoding costs about the same whatever the preset.
void writeHeic(const QImage& picture, const QString& path) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width() * 3));
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    heif_image_set_raw_color_profile(image, "prof", icc.constData(), size_t(icc.size()));
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 85);
    heif_encoder_set_parameter_string(encoder, "preset", "ultrafast");
    const bool written =
        heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok &&
        heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    if (!written) fail("cannot write the HEIC");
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

// libheif's decode, then the two derived files from the decoded picture.
void directHeic(const QString& source, const QString& folder) {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* decoded = nullptr;
    if (heif_context_read_from_file(context, QFile::encodeName(source).constData(), nullptr).code !=
            heif_error_Ok ||
        heif_context_get_primary_image_handle(context, &handle).code != heif_error_Ok ||
        heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code !=
            heif_error_Ok)
        fail("libheif cannot decode the HEIC");
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const QImage whole(plane, heif_image_get_width(decoded, heif_channel_interleaved),
                       heif_image_get_height(decoded, heif_channel_interleaved), stride,
                       QImage::Format_RGB888);
    const QImage mid =
        whole.scaled(bound(whole.size(), 800), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    write(mid, folder + "/mid.jpg", "jpeg", 80);
    write(mid.scaled(bound(mid.size(), 200), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
          folder + "/low.jpg", "jpeg", 80);
    heif_image_release(decoded);
    heif_image_handle_release(handle);
    heif_context_free(context);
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

struct Step {
    std::function<void()> run;
    std::function<void()> after; // tidies up outside the clock
};

// Milliseconds of one run of each step, median of the rounds. The steps take turns, so that a
// machine that slows down or speeds up meanwhile weighs on each alike.
std::vector<double> timed(const std::vector<Step>& steps, int rounds = kRounds) {
    std::vector<std::vector<double>> times(steps.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < steps.size(); ++i) {
            QElapsedTimer clock;
            clock.start();
            steps[i].run();
            times[i].push_back(double(clock.nsecsElapsed()) / 1e6);
            steps[i].after();
        }
    }
    std::vector<double> medians;
    for (const std::vector<double>& each : times)
        medians.push_back(median(each));
    return medians;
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
    const QString jpeg = sources + "/photo.jpg";
    const QString png = sources + "/photo.png";
    const QString p3 = sources + "/display-p3.jpg";
    const QString heic = sources + "/phone.heic";
    {
        QImage picture = bench_support::photoLike(24, k24Megapixels);
        write(picture, jpeg, "jpeg", 92);
        write(picture, png, "png", -1);
        picture.setColorSpace(QColorSpace::DisplayP3);
        write(picture, p3, "jpeg", 92);
        writeHeic(bench_support::photoLike(24, k12Megapixels), heic);
    }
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

    // First, while the heap holds none of the larger figures' buffers; the JPEG's first of all.
    const auto peakGrowth = [&](const QString& source) {
        malloc_trim(0);
        const qint64 before = bench_support::statusKilobytes("VmRSS:");
        if (!bench_support::resetPeak() || bench_support::statusKilobytes("VmHWM:") > before + 1024)
            fail("the peak resident size cannot be reset here");
        importing(source)();
        const qint64 peak = bench_support::statusKilobytes("VmHWM:");
        tidyImport();
        return double(peak - before) / 1024.0;
    };
    const double growth = peakGrowth(jpeg);
    const double p3Growth = peakGrowth(p3);
    const double heicGrowth = peakGrowth(heic);

    // Warm every path once, so the page cache and the codecs' tables are not part of any figure.
    directJpeg(jpeg, direct);
    directPng(png, direct);
    directHeic(heic, direct);
    tidyDirect();

    const std::vector<double> jpegs = timed({{[&] { directJpeg(jpeg, direct); }, tidyDirect},
                                             {importing(jpeg), tidyImport},
                                             {importing(p3), tidyImport}},
                                            kQuickRounds);
    const double jpegDirect = jpegs[0];
    const double jpegImport = jpegs[1];
    const double p3Import = jpegs[2];
    const std::vector<double> pngs =
        timed({{[&] { directPng(png, direct); }, tidyDirect}, {importing(png), tidyImport}});
    const double pngDirect = pngs[0];
    const double pngImport = pngs[1];
    const std::vector<double> heics =
        timed({{[&] { directHeic(heic, direct); }, tidyDirect}, {importing(heic), tidyImport}});
    const double heicDirect = heics[0];
    const double heicImport = heics[1];

    std::printf("JPEG import: %.1f ms, direct path %.1f ms, ratio %.2f (target <= 1.3)\n", jpegImport,
                jpegDirect, jpegImport / jpegDirect);
    std::printf("JPEG import peak memory growth: %.1f MB (target <= 60)\n", growth);
    std::printf("PNG import: %.1f ms, direct path %.1f ms, ratio %.2f (target <= 1.3)\n", pngImport,
                pngDirect, pngImport / pngDirect);
    std::printf(
        "HEIC import (12 MP): %.1f ms, libheif decode and two encodes %.1f ms, ratio %.2f (target <= 1.3)\n",
        heicImport, heicDirect, heicImport / heicDirect);
    std::printf("HEIC import peak memory growth: %.1f MB\n", heicGrowth);
    std::printf("Display P3 JPEG import: %.1f ms, without a profile %.1f ms, ratio %.2f (target <= 1.15)\n",
                p3Import, jpegImport, p3Import / jpegImport);
    std::printf("Display P3 JPEG import peak memory growth: %.1f MB\n", p3Growth);
    return 0;
}
