#include "kit/image/Resampling.h"

#include "kit/image/LinearLight.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

namespace kit::image {

namespace {

constexpr double kLobes = 3.0;

double lanczos(double x) {
    x = std::abs(x);
    if (x < 1e-9) return 1.0;
    if (x >= kLobes) return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// For every target pixel, the first source pixel it reads, how many it reads and their weights.
struct Filter {
    int taps = 0;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // `taps` slots per target pixel
    std::vector<float> spread;  // the same, each weight four times: one for every channel

    const float* weightsOf(int target) const { return &weights[size_t(target) * taps]; }
    const float* spreadOf(int target) const { return &spread[size_t(target) * taps * 4]; }
};

Filter makeFilter(int sourceLength, int targetLength) {
    const double scale = double(targetLength) / sourceLength;
    const double stretch = std::max(1.0, 1.0 / scale);
    const double support = kLobes * stretch;
    Filter filter;
    filter.taps = int(std::ceil(2 * support)) + 2;
    filter.first.resize(targetLength);
    filter.count.resize(targetLength);
    filter.weights.resize(size_t(targetLength) * filter.taps);
    std::vector<double> raw(filter.taps);
    for (int t = 0; t < targetLength; ++t) {
        // Pixel centres sit at half-integers in both grids.
        const double centre = (t + 0.5) / scale;
        int first = std::max(0, int(std::floor(centre - support)));
        int last = std::min(sourceLength - 1, int(std::ceil(centre + support)));
        // Taps a whole support away weigh nothing: leave them out.
        while (first < last && std::abs(first + 0.5 - centre) >= support)
            ++first;
        while (last > first && std::abs(last + 0.5 - centre) >= support)
            --last;
        double sum = 0;
        for (int s = first; s <= last; ++s) {
            raw[s - first] = lanczos((s + 0.5 - centre) / stretch);
            sum += raw[s - first];
        }
        filter.first[t] = first;
        filter.count[t] = last - first + 1;
        float* weights = &filter.weights[size_t(t) * filter.taps];
        for (int s = first; s <= last; ++s)
            weights[s - first] = float(raw[s - first] / sum);
    }
    filter.spread.resize(filter.weights.size() * 4);
    for (size_t i = 0; i < filter.weights.size(); ++i)
        std::fill_n(&filter.spread[i * 4], 4, filter.weights[i]);
    return filter;
}

void premultiply(std::vector<float>& row) {
    for (size_t i = 0; i < row.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            row[i + c] *= row[i + 3];
}

void unpremultiply(std::vector<float>& row) {
    for (size_t i = 0; i < row.size(); i += 4) {
        const float alpha = row[i + 3];
        for (int c = 0; c < 3; ++c)
            row[i + c] = alpha > 1e-6f ? row[i + c] / alpha : 0.0f;
    }
}

// out[t] = Σ weight × in[first + k], four channels a pixel; `out` holds 4 × targets floats.
// One pixel's four channels are one vector, and four pixels are summed side by side, each in its
// own order, so that no sum waits for the one before.
void resamplePixel(const float* in, const Filter& filter, float* out, int t) {
    const float* source = in + size_t(filter.first[t]) * 4;
#if defined(__SSE2__)
    const float* spread = filter.spreadOf(t);
    __m128 sum = _mm_setzero_ps();
    for (int k = 0; k < filter.count[t]; ++k, source += 4, spread += 4)
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(spread), _mm_loadu_ps(source)));
    _mm_storeu_ps(out + 4 * size_t(t), sum);
#else
    const float* weights = filter.weightsOf(t);
    float sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < filter.count[t]; ++k, source += 4)
        for (int c = 0; c < 4; ++c)
            sum[c] += weights[k] * source[c];
    std::copy(sum, sum + 4, out + 4 * size_t(t));
#endif
}

void resampleRow(const float* in, const Filter& filter, float* out, int targets) {
    int t = 0;
#if defined(__SSE2__)
    for (; t + 4 <= targets; t += 4) {
        const int count = filter.count[t];
        if (filter.count[t + 1] != count || filter.count[t + 2] != count || filter.count[t + 3] != count) {
            for (int p = t; p < t + 4; ++p)
                resamplePixel(in, filter, out, p);
            continue;
        }
        const float* source[4];
        const float* spread[4];
        __m128 sum[4];
        for (int p = 0; p < 4; ++p) {
            source[p] = in + size_t(filter.first[t + p]) * 4;
            spread[p] = filter.spreadOf(t + p);
            sum[p] = _mm_setzero_ps();
        }
        for (int k = 0; k < count; ++k)
            for (int p = 0; p < 4; ++p)
                sum[p] = _mm_add_ps(
                    sum[p], _mm_mul_ps(_mm_loadu_ps(spread[p] + 4 * k), _mm_loadu_ps(source[p] + 4 * k)));
        for (int p = 0; p < 4; ++p)
            _mm_storeu_ps(out + 4 * size_t(t + p), sum[p]);
    }
#endif
    for (; t < targets; ++t)
        resamplePixel(in, filter, out, t);
}

// line = Σ weights[k] × rows[k], `floats` values each, summed in the order of k.
void blendRows(const float* const* rows, const float* weights, int count, float* line, size_t floats) {
#if defined(__SSE2__)
    // Eight vectors at a time, so that each weight and row is fetched once for all of them.
    constexpr size_t kBlock = 32;
    size_t i = 0;
    for (; i + kBlock <= floats; i += kBlock) {
        __m128 sum[kBlock / 4];
        for (__m128& s : sum)
            s = _mm_setzero_ps();
        for (int k = 0; k < count; ++k) {
            const __m128 weight = _mm_set1_ps(weights[k]);
            const float* row = rows[k] + i;
            for (size_t v = 0; v < kBlock / 4; ++v)
                sum[v] = _mm_add_ps(sum[v], _mm_mul_ps(weight, _mm_loadu_ps(row + 4 * v)));
        }
        for (size_t v = 0; v < kBlock / 4; ++v)
            _mm_storeu_ps(line + i + 4 * v, sum[v]);
    }
    for (; i < floats; i += 4) {
        __m128 sum = _mm_setzero_ps();
        for (int k = 0; k < count; ++k)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weights[k]), _mm_loadu_ps(rows[k] + i)));
        _mm_storeu_ps(line + i, sum);
    }
#else
    std::fill(line, line + floats, 0.0f);
    for (int k = 0; k < count; ++k)
        for (size_t i = 0; i < floats; ++i)
            line[i] += weights[k] * rows[k][i];
#endif
}

#if defined(__x86_64__) && defined(__GNUC__)
#define KIT_IMAGE_FMA 1
// The same sums with fused multiply-adds and eight lanes, on processors that have them.
__attribute__((target("avx2,fma"))) void resampleRowFma(const float* in, const Filter& filter, float* out,
                                                        int targets) {
    int t = 0;
    for (; t + 4 <= targets; t += 4) {
        const int count = filter.count[t];
        if (filter.count[t + 1] != count || filter.count[t + 2] != count || filter.count[t + 3] != count) {
            for (int p = t; p < t + 4; ++p)
                resamplePixel(in, filter, out, p);
            continue;
        }
        const float* source[4];
        const float* spread[4];
        __m128 sum[4];
        for (int p = 0; p < 4; ++p) {
            source[p] = in + size_t(filter.first[t + p]) * 4;
            spread[p] = filter.spreadOf(t + p);
            sum[p] = _mm_setzero_ps();
        }
        for (int k = 0; k < count; ++k)
            for (int p = 0; p < 4; ++p)
                sum[p] =
                    _mm_fmadd_ps(_mm_loadu_ps(spread[p] + 4 * k), _mm_loadu_ps(source[p] + 4 * k), sum[p]);
        for (int p = 0; p < 4; ++p)
            _mm_storeu_ps(out + 4 * size_t(t + p), sum[p]);
    }
    for (; t < targets; ++t)
        resamplePixel(in, filter, out, t);
}

__attribute__((target("avx2,fma"))) void blendRowsFma(const float* const* rows, const float* weights,
                                                      int count, float* line, size_t floats) {
    constexpr size_t kBlock = 32;
    size_t i = 0;
    for (; i + kBlock <= floats; i += kBlock) {
        __m256 sum[kBlock / 8];
        for (__m256& s : sum)
            s = _mm256_setzero_ps();
        for (int k = 0; k < count; ++k) {
            const __m256 weight = _mm256_set1_ps(weights[k]);
            const float* row = rows[k] + i;
            for (size_t v = 0; v < kBlock / 8; ++v)
                sum[v] = _mm256_fmadd_ps(weight, _mm256_loadu_ps(row + 8 * v), sum[v]);
        }
        for (size_t v = 0; v < kBlock / 8; ++v)
            _mm256_storeu_ps(line + i + 8 * v, sum[v]);
    }
    for (; i < floats; i += 4) {
        __m128 sum = _mm_setzero_ps();
        for (int k = 0; k < count; ++k)
            sum = _mm_fmadd_ps(_mm_set1_ps(weights[k]), _mm_loadu_ps(rows[k] + i), sum);
        _mm_storeu_ps(line + i, sum);
    }
}

bool hasFma() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif

// Target rows made together: few enough that their source rows stay in cache.
constexpr int kBandRows = 64;

// Runs work(band) for every band, spread over the processor's cores when there is enough to do.
void forEachBand(int bands, qint64 cost, const std::function<void(int)>& work) {
    constexpr qint64 kCostPerThread = 4'000'000;
    const int threads = int(std::min<qint64>({bands, std::max(1u, std::thread::hardware_concurrency()),
                                              std::max<qint64>(1, cost / kCostPerThread)}));
    std::atomic<int> next{0};
    const auto run = [&] {
        for (int band = next++; band < bands; band = next++)
            work(band);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(run);
    run();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

QImage scaledLanczos(const QImage& image, const QSize& size) {
    if (image.isNull() || size.isEmpty()) return {};
    const QImage source = LinearLight::workingCopy(image);
    const int width = size.width();
    const Filter across = makeFilter(source.width(), width);
    const Filter down = makeFilter(source.height(), size.height());
    const bool opaque = !source.hasAlphaChannel();
    auto resample = resampleRow;
    auto blend = blendRows;
#ifdef KIT_IMAGE_FMA
    if (hasFma()) {
        resample = resampleRowFma;
        blend = blendRowsFma;
    }
#endif

    QImage result(size, source.format());
    if (result.isNull()) return {};
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());
    uchar* const resultBits = result.bits();
    const qsizetype resultLine = result.bytesPerLine();

    // Bands of target rows, each made from the source rows it needs: across first, into premultiplied
    // linear rows of the target width, then down. A band's rows stay in cache, and bands run in parallel.
    const size_t rowFloats = size_t(width) * 4;
    const int bands = (size.height() + kBandRows - 1) / kBandRows;
    forEachBand(bands, qint64(source.height()) * width * across.taps, [&](int band) {
        const int top = band * kBandRows;
        const int bottom = std::min(size.height(), top + kBandRows);
        const int firstSource = down.first[top];
        int lastSource = firstSource;
        for (int y = top; y < bottom; ++y)
            lastSource = std::max(lastSource, down.first[y] + down.count[y] - 1);

        std::vector<float> sourceRow(size_t(source.width()) * 4);
        // Every value is written before it is read: no need to clear it first.
        const std::unique_ptr<float[]> wide(new float[rowFloats * size_t(lastSource - firstSource + 1)]);
        for (int y = firstSource; y <= lastSource; ++y) {
            LinearLight::readRow(source, y, sourceRow.data());
            if (!opaque) premultiply(sourceRow);
            resample(sourceRow.data(), across, wide.get() + rowFloats * size_t(y - firstSource), width);
        }

        QImage rows(width, bottom - top, source.format());
        std::vector<float> line(rowFloats);
        std::vector<const float*> rowsOf(size_t(down.taps));
        for (int y = top; y < bottom; ++y) {
            for (int k = 0; k < down.count[y]; ++k)
                rowsOf[size_t(k)] = wide.get() + rowFloats * size_t(down.first[y] + k - firstSource);
            blend(rowsOf.data(), down.weightsOf(y), down.count[y], line.data(), rowFloats);
            unpremultiply(line);
            LinearLight::writeRow(line.data(), rows, y - top);
            std::memcpy(resultBits + resultLine * y, rows.constScanLine(y - top),
                        size_t(rows.bytesPerLine()));
        }
    });
    return result;
}

QImage cropped(const QImage& image, const QRect& rect) {
    const QRect inside = rect.intersected(image.rect());
    if (inside.isEmpty()) return {};
    return image.copy(inside);
}

QSize boundedSize(const QSize& size, int maxPixelSize) {
    const int longer = std::max(size.width(), size.height());
    if (longer <= maxPixelSize) return size;
    const double scale = double(maxPixelSize) / longer;
    const auto side = [&](int length) {
        return length == longer ? maxPixelSize : std::max(1, int(std::lround(length * scale)));
    };
    return {side(size.width()), side(size.height())};
}

QImage scaledToBound(const QImage& image, int maxPixelSize) {
    const QSize target = boundedSize(image.size(), maxPixelSize);
    if (image.isNull() || target == image.size()) return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace kit::image
