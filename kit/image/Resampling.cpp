#include "kit/image/Resampling.h"

#include "kit/image/LinearLight.h"

#include <algorithm>
#include <cmath>
#include <numbers>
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
    for (int t = 0; t < targetLength; ++t) {
        // Pixel centres sit at half-integers in both grids.
        const double centre = (t + 0.5) / scale;
        const int first = std::max(0, int(std::floor(centre - support)));
        const int last = std::min(sourceLength - 1, int(std::ceil(centre + support)));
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
void resampleRow(const float* in, const Filter& filter, float* out, int targets) {
    for (int t = 0; t < targets; ++t, out += 4) {
        const float* weights = filter.weightsOf(t);
        const float* source = in + size_t(filter.first[t]) * 4;
        float sum[4] = {0, 0, 0, 0};
        for (int k = 0; k < filter.count[t]; ++k, source += 4)
            for (int c = 0; c < 4; ++c)
                sum[c] += weights[k] * source[c];
        std::copy(sum, sum + 4, out);
    }
}

} // namespace

QImage scaledLanczos(const QImage& image, const QSize& size) {
    if (image.isNull() || size.isEmpty()) return {};
    const QImage source = LinearLight::workingCopy(image);
    const int width = size.width();
    const Filter across = makeFilter(source.width(), width);
    const Filter down = makeFilter(source.height(), size.height());

    // Across first, one source row at a time, into premultiplied linear rows of the target width.
    const size_t rowFloats = size_t(width) * 4;
    std::vector<float> sourceRow(size_t(source.width()) * 4);
    std::vector<float> wide(rowFloats * source.height());
    for (int y = 0; y < source.height(); ++y) {
        LinearLight::readRow(source, y, sourceRow.data());
        premultiply(sourceRow);
        resampleRow(sourceRow.data(), across, &wide[rowFloats * y], width);
    }

    // Then down, one target row at a time.
    QImage result(size, source.format());
    result.setDotsPerMeterX(source.dotsPerMeterX());
    result.setDotsPerMeterY(source.dotsPerMeterY());
    std::vector<float> line(rowFloats);
    for (int y = 0; y < size.height(); ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const float* weights = down.weightsOf(y);
        for (int k = 0; k < down.count[y]; ++k) {
            const float* row = &wide[rowFloats * (down.first[y] + k)];
            for (size_t i = 0; i < rowFloats; ++i)
                line[i] += weights[k] * row[i];
        }
        unpremultiply(line);
        LinearLight::writeRow(line.data(), result, y);
    }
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
