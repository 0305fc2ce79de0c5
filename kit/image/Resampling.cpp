#include "kit/image/Resampling.h"

#include "kit/image/LinearLight.h"

#include <QRgba64>
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace kit::image {

namespace {

constexpr double kLobes = 3.0;

// The Lanczos weights of x, x + step, x + 2 step, ... With θ = πx / 3 the kernel is
// 3 sin 3θ sin θ / (πx)², and sin 3θ = sin θ (3 − 4 sin² θ); θ steps along by turning, which costs
// a few products where a sine costs many.
class LanczosSeries {
public:
    explicit LanczosSeries(double step)
        : step_(step)
        , sinD_(std::sin(std::numbers::pi * step / kLobes))
        , cosD_(std::cos(std::numbers::pi * step / kLobes)) {}

    void weigh(double x, int count, double* weights) const {
        constexpr double kPi = std::numbers::pi;
        double sinT = std::sin(kPi * x / kLobes), cosT = std::cos(kPi * x / kLobes);
        for (int i = 0; i < count; ++i, x += step_) {
            const double px = kPi * x;
            weights[i] = std::abs(x) < 1e-9      ? 1.0
                         : std::abs(x) >= kLobes ? 0.0
                                                 : kLobes * sinT * sinT * (3 - 4 * sinT * sinT) / (px * px);
            const double next = sinT * cosD_ + cosT * sinD_;
            cosT = cosT * cosD_ - sinT * sinD_;
            sinT = next;
        }
    }

private:
    double step_, sinD_, cosD_;
};

// For every target pixel, the first source pixel it reads, how many it reads and their weights.
struct Filter {
    int taps = 0;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // `taps` slots per target pixel

    const float* weightsOf(int target) const { return &weights[size_t(target) * taps]; }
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
    const LanczosSeries series(1.0 / stretch);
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
        series.weigh((first + 0.5 - centre) / stretch, last - first + 1, raw.data());
        double sum = 0;
        for (int s = first; s <= last; ++s)
            sum += raw[s - first];
        filter.first[t] = first;
        filter.count[t] = last - first + 1;
        float* weights = &filter.weights[size_t(t) * filter.taps];
        const double scaleToOne = 1 / sum;
        for (int s = first; s <= last; ++s)
            weights[s - first] = float(raw[s - first] * scaleToOne);
    }
    return filter;
}

// How the working copy holds a pixel, and what the passes carry for it: opaque pictures leave alpha
// out, the others carry it with the colour premultiplied.
enum class Kind { Opaque, Alpha8, Deep };

template <Kind K> constexpr int kChannels = K == Kind::Opaque ? 3 : 4;

// The pass across filters eight source rows at once, laid out column by column, so that one weight
// scales a whole column of them and a column is a few whole vectors.
constexpr int kGroup = 8;
// Target columns filtered from one decoded stretch of the source: its columns stay in cache.
constexpr int kChunk = 256;

// Eight floats anywhere in memory. The kernels below are written once and built twice, for any
// x86-64 processor and for those with AVX2 and FMA, where the compiler fuses `a += w * b`.
typedef float Floats __attribute__((vector_size(32), aligned(4)));
typedef int Ints __attribute__((vector_size(32), aligned(4)));

// Rows of floats rounded up to whole cache lines, so that no vector read straddles two. The padding
// is never written, so it holds zeros or values an earlier scaling left: finite either way.
size_t paddedFloats(int width, int channels) {
    return (size_t(width) * channels + 15) / 16 * 16;
}

// `floats` values in `buffer`, starting on a cache line.
float* cacheAligned(std::vector<float>& buffer, size_t floats) {
    buffer.resize(floats + 16);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    return buffer.data() + (64 - address % 64) % 64 / sizeof(float);
}

// The buffers of one thread, kept from call to call: fresh ones would cost a page fault a page.
struct Scratch {
    std::vector<float> columns, ring, line;
    std::vector<int> steps;
    std::vector<const float*> rows;
    // Where the rows of the last step ended, so that the next one goes on from there.
    quint64 call = 0;
    int nextTop = -1;
    int produced = 0;
};

Scratch& scratch() {
    thread_local Scratch kept;
    return kept;
}

struct Job {
    quint64 call; // tells one scaling from the next
    const QImage& source;
    const Filter& across;
    const Filter& down;
    uchar* resultBits;
    qsizetype resultLine;
    int width;
    LinearLight::Tables tables;
};

// Columns xa..xb-1 of eight rows in linear light, premultiplied, column by column.
template <Kind K>
void readColumns(const uchar* const* rows, int xa, int xb, const LinearLight::Tables& t, float* columns) {
    constexpr int C = kChannels<K>;
    for (int x = xa; x < xb; ++x)
        for (int r = 0; r < kGroup; ++r, columns += C) {
            if constexpr (K == Kind::Deep) {
                const QRgba64 pixel = reinterpret_cast<const QRgba64*>(rows[r])[x];
                const float alpha = pixel.alpha() / 65535.0f;
                columns[0] = t.decode16[pixel.red()] * alpha;
                columns[1] = t.decode16[pixel.green()] * alpha;
                columns[2] = t.decode16[pixel.blue()] * alpha;
                columns[3] = alpha;
            } else {
                const QRgb pixel = reinterpret_cast<const QRgb*>(rows[r])[x];
                if constexpr (K == Kind::Opaque) {
                    columns[0] = t.decode8[qRed(pixel)];
                    columns[1] = t.decode8[qGreen(pixel)];
                    columns[2] = t.decode8[qBlue(pixel)];
                } else {
                    const float alpha = qAlpha(pixel) / 255.0f;
                    columns[0] = t.decode8[qRed(pixel)] * alpha;
                    columns[1] = t.decode8[qGreen(pixel)] * alpha;
                    columns[2] = t.decode8[qBlue(pixel)] * alpha;
                    columns[3] = alpha;
                }
            }
        }
}

// Row r's pixel from the vectors of eight just stored at `sums`, in pieces that each lie within one
// vector: a read across two waits until both stores are done.
template <int C> [[gnu::always_inline]] inline void copyPixel(const float* sums, int r, float* to) {
    const float* from = sums + r * C;
    if constexpr (C == 3) {
        if (r * C % 8 == 7) {
            to[0] = from[0];
            std::memcpy(to + 1, from + 1, 2 * sizeof(float));
        } else {
            std::memcpy(to, from, 2 * sizeof(float));
            to[2] = from[2];
        }
    } else {
        std::memcpy(to, from, C * sizeof(float));
    }
}

// Target pixels t0..t1-1 of `rows` rows, from the columns read from source column `firstColumn` on.
// Even and odd taps are summed apart, so that each sum waits less for the one before.
template <int C>
[[gnu::always_inline]] inline void filterAcross(const float* columns, int firstColumn, const Filter& across,
                                                int t0, int t1, float* const* wide, int rows) {
    constexpr int kColumn = kGroup * C;
    for (int t = t0; t < t1; ++t) {
        const float* source = columns + size_t(across.first[t] - firstColumn) * kColumn;
        const float* weights = across.weightsOf(t);
        const int count = across.count[t];
        Floats even[C] = {}, odd[C] = {};
        int k = 0;
        for (; k + 2 <= count; k += 2, source += 2 * kColumn)
            for (int v = 0; v < C; ++v) {
                even[v] += weights[k] * *reinterpret_cast<const Floats*>(source + 8 * v);
                odd[v] += weights[k + 1] * *reinterpret_cast<const Floats*>(source + kColumn + 8 * v);
            }
        if (k < count)
            for (int v = 0; v < C; ++v)
                even[v] += weights[k] * *reinterpret_cast<const Floats*>(source + 8 * v);
        float sums[kColumn];
        for (int v = 0; v < C; ++v)
            *reinterpret_cast<Floats*>(sums + 8 * v) = even[v] + odd[v];
        if (rows == kGroup) {
            for (int r = 0; r < kGroup; ++r)
                copyPixel<C>(sums, r, wide[r] + size_t(t) * C);
        } else {
            for (int r = 0; r < rows; ++r)
                copyPixel<C>(sums, r, wide[r] + size_t(t) * C);
        }
    }
}

// line = Σ weights[k] × rows[k], `floats` values each (whole vectors), in the order of k.
[[gnu::always_inline]] inline void blendRows(const float* const* rows, const float* weights, int count,
                                             float* line, size_t floats) {
    // Eight vectors at a time, so that each weight is fetched once for all of them.
    constexpr size_t kBlock = 64;
    size_t i = 0;
    for (; i + kBlock <= floats; i += kBlock) {
        Floats sum[kBlock / 8] = {};
        for (int k = 0; k < count; ++k) {
            const float* row = rows[k] + i;
            for (size_t v = 0; v < kBlock / 8; ++v)
                sum[v] += weights[k] * *reinterpret_cast<const Floats*>(row + 8 * v);
        }
        for (size_t v = 0; v < kBlock / 8; ++v)
            *reinterpret_cast<Floats*>(line + i + 8 * v) = sum[v];
    }
    for (; i < floats; i += 8) {
        Floats sum = {};
        for (int k = 0; k < count; ++k)
            sum += weights[k] * *reinterpret_cast<const Floats*>(rows[k] + i);
        *reinterpret_cast<Floats*>(line + i) = sum;
    }
}

// One target row from its linear, premultiplied floats: colour divided by alpha again, every value
// at its encoding step, then the steps looked up.
template <Kind K>
[[gnu::always_inline]] inline void writeLine(float* line, int* steps, size_t floats,
                                             const LinearLight::Tables& t, uchar* out, int width) {
    const Floats zero = {}, one = zero + 1.0f;
    for (size_t i = 0; i < floats; i += 8) {
        Floats value = *reinterpret_cast<const Floats*>(line + i);
        if constexpr (K != Kind::Opaque) {
            const Floats alpha = __builtin_shuffle(value, Ints{3, 3, 3, 3, 7, 7, 7, 7});
            const Floats colour = alpha > 1e-6f ? value / alpha : zero;
            value = Ints{0, 0, 0, 1, 0, 0, 0, 1} ? value : colour;
        }
        // The same clamp as encodeStep: NaN fails both comparisons and goes to 0.
        value = value > zero ? value : zero;
        value = value < one ? value : one;
        *reinterpret_cast<Ints*>(steps + i) =
            __builtin_convertvector(value * float(LinearLight::kEncodeSteps) + 0.5f, Ints);
    }
    constexpr int C = kChannels<K>;
    for (int x = 0; x < width; ++x, steps += C) {
        if constexpr (K == Kind::Opaque) {
            reinterpret_cast<QRgb*>(out)[x] =
                qRgb(t.encode8[steps[0]], t.encode8[steps[1]], t.encode8[steps[2]]);
        } else if constexpr (K == Kind::Alpha8) {
            const int alpha = (steps[3] * 255 + LinearLight::kEncodeSteps / 2) / LinearLight::kEncodeSteps;
            reinterpret_cast<QRgb*>(out)[x] =
                qRgba(t.encode8[steps[0]], t.encode8[steps[1]], t.encode8[steps[2]], alpha);
        } else {
            reinterpret_cast<QRgba64*>(out)[x] =
                qRgba64(t.encode16[steps[0]], t.encode16[steps[1]], t.encode16[steps[2]], quint16(steps[3]));
        }
    }
}

// Target rows top..bottom-1. Source rows are filtered across eight at a time into a ring of rows
// just deep enough for the filter down, and each target row is blended from the ring and encoded
// as soon as its source rows are there, so that the rows stay in cache. A step that starts where
// the thread's last one ended goes on with its ring.
template <Kind K> [[gnu::always_inline]] inline void scaleBand(const Job& job, int top, int bottom) {
    constexpr int C = kChannels<K>;
    const Filter& across = job.across;
    const Filter& down = job.down;
    const int width = job.width;
    const int sourceHeight = job.source.height();
    const size_t stride = paddedFloats(width, C);
    const int depth = down.taps + kGroup;
    Scratch& s = scratch();
    if (s.call != job.call || s.nextTop != top) {
        cacheAligned(s.ring, stride * size_t(depth));
        s.line.resize(stride);
        s.steps.resize(stride);
        s.rows.resize(size_t(down.taps));
        s.produced = down.first[top];
    }
    s.call = job.call;
    s.nextTop = bottom;
    float* const ring = cacheAligned(s.ring, stride * size_t(depth));
    const auto ringRow = [&](int y) { return ring + stride * size_t(y % depth); };

    for (int y = top; y < bottom; ++y) {
        const int needed = down.first[y] + down.count[y];
        for (; s.produced < needed; s.produced += kGroup) {
            // A last group short of eight rows reads its last row again and keeps only its own.
            const int rows = std::min(kGroup, sourceHeight - s.produced);
            const uchar* in[kGroup];
            float* wide[kGroup];
            for (int r = 0; r < kGroup; ++r) {
                in[r] = job.source.constScanLine(s.produced + std::min(r, rows - 1));
                wide[r] = ringRow(s.produced + r);
            }
            for (int t0 = 0; t0 < width; t0 += kChunk) {
                const int t1 = std::min(width, t0 + kChunk);
                const int xa = across.first[t0];
                int xb = xa;
                for (int t = t0; t < t1; ++t)
                    xb = std::max(xb, across.first[t] + across.count[t]);
                float* const columns = cacheAligned(s.columns, size_t(xb - xa) * kGroup * C);
                readColumns<K>(in, xa, xb, job.tables, columns);
                filterAcross<C>(columns, xa, across, t0, t1, wide, rows);
            }
        }
        for (int k = 0; k < down.count[y]; ++k)
            s.rows[size_t(k)] = ringRow(down.first[y] + k);
        blendRows(s.rows.data(), down.weightsOf(y), down.count[y], s.line.data(), stride);
        writeLine<K>(s.line.data(), s.steps.data(), stride, job.tables, job.resultBits + job.resultLine * y,
                     width);
    }
}

using BandWork = void (*)(const Job&, int, int);

template <Kind K> void scaleBandPortable(const Job& job, int top, int bottom) {
    scaleBand<K>(job, top, bottom);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <Kind K> __attribute__((target("avx2,fma"))) void scaleBandFma(const Job& job, int top, int bottom) {
    scaleBand<K>(job, top, bottom);
}

bool hasFma() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif

template <Kind K> BandWork bandWork() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasFma()) return scaleBandFma<K>;
#endif
    return scaleBandPortable<K>;
}

// A runner handed to a thread of the pool.
class Helper final : public QRunnable {
public:
    Helper(const std::function<void(int)>& work, int index, QSemaphore& finished)
        : work_(work)
        , index_(index)
        , finished_(finished) {
        setAutoDelete(false);
    }
    void run() override {
        work_(index_);
        finished_.release();
    }

private:
    const std::function<void(int)>& work_;
    const int index_;
    QSemaphore& finished_;
};

// The rows one thread has left, front and back in one word, so that its owner taking steps from
// the front and another thread taking the back half never both get a row.
class Share {
public:
    void set(int front, int back) { rows_.store(pack(front, back)); }
    // The next `step` rows from the front; false when none are left.
    bool takeFront(int step, int& top, int& bottom) {
        quint64 now = rows_.load();
        for (;;) {
            const int front = int(now >> 32), back = int(now & 0xFFFFFFFFu);
            if (front >= back) return false;
            if (rows_.compare_exchange_weak(now, pack(std::min(back, front + step), back))) {
                top = front;
                bottom = std::min(back, front + step);
                return true;
            }
        }
    }
    // The back half, at least `step` rows (or all that are left); false when none are left.
    bool takeBack(int step, int& top, int& bottom) {
        quint64 now = rows_.load();
        for (;;) {
            const int front = int(now >> 32), back = int(now & 0xFFFFFFFFu);
            if (front >= back) return false;
            const int middle = std::max(front, std::min(back - step, front + (back - front) / 2));
            if (rows_.compare_exchange_weak(now, pack(front, middle))) {
                top = middle;
                bottom = back;
                return true;
            }
        }
    }
    int left() const {
        const quint64 now = rows_.load();
        return std::max(0, int(now & 0xFFFFFFFFu) - int(now >> 32));
    }

private:
    static quint64 pack(int front, int back) { return quint64(quint32(front)) << 32 | quint32(back); }
    std::atomic<quint64> rows_{0};
};

// Runs work(top, bottom) over the target rows on the shared thread pool, the calling thread working
// too, when there is enough to do. Each thread goes down rows of its own in small steps, so that
// it reads the source rows between two steps only once; a thread that runs out takes the back half
// of the largest share left, so that the threads finish together even on a busy machine.
void forEachStep(int rows, qint64 cost, const std::function<void(int, int)>& work) {
    constexpr qint64 kCostPerThread = 4'000'000;
    constexpr int kFewestRows = 16;
    constexpr int kStep = 8;
    QThreadPool* const pool = QThreadPool::globalInstance();
    const int threads =
        int(std::min<qint64>({(rows + kFewestRows - 1) / kFewestRows, std::max(1, pool->maxThreadCount()),
                              std::max<qint64>(1, cost / kCostPerThread)}));
    if (threads <= 1) {
        work(0, rows);
        return;
    }
    std::vector<Share> shares(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t)
        shares[size_t(t)].set(int(qint64(rows) * t / threads), int(qint64(rows) * (t + 1) / threads));
    const std::function<void(int)> run = [&](int index) {
        Share& own = shares[size_t(index)];
        for (;;) {
            int top = 0, bottom = 0;
            while (own.takeFront(kStep, top, bottom))
                work(top, bottom);
            Share* largest = nullptr;
            for (Share& other : shares)
                if (other.left() > (largest ? largest->left() : 0)) largest = &other;
            if (!largest) return;
            if (largest->takeBack(kStep, top, bottom)) own.set(top, bottom);
        }
    };
    QSemaphore finished;
    std::vector<std::unique_ptr<Helper>> helpers;
    for (int t = 1; t < threads; ++t) {
        helpers.push_back(std::make_unique<Helper>(run, t, finished));
        pool->start(helpers.back().get());
    }
    run(0);
    // Helpers the pool has not started yet have nothing left to do: every share is empty.
    int started = 0;
    for (const std::unique_ptr<Helper>& helper : helpers)
        started += !pool->tryTake(helper.get());
    finished.acquire(started);
}

} // namespace

QImage scaledLanczos(const QImage& image, const QSize& size) {
    if (image.isNull() || size.isEmpty()) return {};
    const QImage source = LinearLight::workingCopy(image);
    QImage result(size, source.format());
    if (result.isNull()) return {};
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());

    const Filter across = makeFilter(source.width(), size.width());
    const Filter down = makeFilter(source.height(), size.height());
    static std::atomic<quint64> calls{0};
    const Job job{++calls,       source,
                  across,        down,
                  result.bits(), result.bytesPerLine(),
                  size.width(),  LinearLight::tables()};
    const BandWork band = source.format() == QImage::Format_RGBA64 ? bandWork<Kind::Deep>()
                          : source.hasAlphaChannel()               ? bandWork<Kind::Alpha8>()
                                                                   : bandWork<Kind::Opaque>();
    forEachStep(size.height(), qint64(source.height()) * size.width() * across.taps,
                [&](int top, int bottom) { band(job, top, bottom); });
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
