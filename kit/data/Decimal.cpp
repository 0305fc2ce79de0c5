/*
 * Does decimal arithmetic on a signed mantissa and a scale, the value being mantissa / 10^scale; a
 * negative scale stands for trailing zeros. Parsing, sums, products and rounding work on an
 * unsigned 256-bit magnitude with the sign held apart, then pass through reduced(), which brings
 * the result back to 38 digits and a scale of at most 128. Halves round away from zero. Trailing
 * zeros are kept, so equal values may differ in mantissa and scale, and compare() has to align
 * them rather than match fields.
 */
#include "kit/data/Decimal.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace kit::data {

namespace {

using u128 = unsigned __int128;

// Any 38-digit number is below 2^127, so a mantissa within this limit fits a signed 128-bit
// integer and can be negated without overflow.
constexpr int kMaxDigits = 38;
// Digits below 10^-kMaxScale are rounded away, so repeated products cannot grow the scale without end.
constexpr int kMaxScale = 128;
// An aligned operand of a sum may have this many digits and still fit a Wide.
constexpr int kWideDigits = 76;

// An unsigned 256-bit magnitude: wide enough for the exact product of two 38-digit mantissas.
struct Wide {
    std::array<std::uint64_t, 4> limb{}; // least significant first

    static Wide of(u128 value) {
        Wide w;
        w.limb[0] = std::uint64_t(value);
        w.limb[1] = std::uint64_t(value >> 64);
        return w;
    }

    // Schoolbook multiplication on 64-bit halves. The middle column adds three values below 2^64,
    // which 128 bits hold easily; its upper half is the carry into the next column.
    static Wide product(u128 a, u128 b) {
        const u128 a0 = std::uint64_t(a), a1 = std::uint64_t(a >> 64);
        const u128 b0 = std::uint64_t(b), b1 = std::uint64_t(b >> 64);
        const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        Wide w;
        w.limb[0] = std::uint64_t(p00);
        const u128 middle = (p00 >> 64) + std::uint64_t(p01) + std::uint64_t(p10);
        w.limb[1] = std::uint64_t(middle);
        const u128 high = (middle >> 64) + (p01 >> 64) + (p10 >> 64) + std::uint64_t(p11);
        w.limb[2] = std::uint64_t(high);
        w.limb[3] = std::uint64_t((high >> 64) + (p11 >> 64));
        return w;
    }

    u128 low() const { return (u128(limb[1]) << 64) | limb[0]; }
    bool isZero() const {
        return std::all_of(limb.begin(), limb.end(), [](std::uint64_t l) { return l == 0; });
    }

    // A carry out of the top limb is dropped, so the caller must know that the result stays below
    // 2^256. Within a limb, 64 x 64 bits plus a 64-bit carry cannot overflow 128 bits.
    void multiplyAdd(std::uint64_t factor, std::uint64_t addend) {
        u128 carry = addend;
        for (auto& l : limb) {
            const u128 t = u128(l) * factor + carry;
            l = std::uint64_t(t);
            carry = t >> 64;
        }
    }

    // Divides in place; answers the remainder.
    std::uint64_t divide(std::uint64_t divisor) {
        // Long division from the most significant limb down. The remainder stays below the
        // divisor, so each partial quotient fits one limb. The divisor must not be zero.
        u128 remainder = 0;
        for (int i = 3; i >= 0; --i) {
            const u128 current = (remainder << 64) | limb[i];
            limb[i] = std::uint64_t(current / divisor);
            remainder = current % divisor;
        }
        return std::uint64_t(remainder);
    }

    void add(const Wide& other) {
        u128 carry = 0;
        for (int i = 0; i < 4; ++i) {
            const u128 t = u128(limb[i]) + other.limb[i] + carry;
            limb[i] = std::uint64_t(t);
            carry = t >> 64;
        }
    }

    // Requires *this >= other.
    void subtract(const Wide& other) {
        std::uint64_t borrow = 0;
        for (int i = 0; i < 4; ++i) {
            // Needs 128 bits: a limb of all ones plus the borrow is 2^64.
            const u128 subtrahend = u128(other.limb[i]) + borrow;
            borrow = u128(limb[i]) < subtrahend ? 1 : 0;
            limb[i] = std::uint64_t((u128(limb[i]) + (u128(borrow) << 64)) - subtrahend);
        }
    }

    int compare(const Wide& other) const {
        for (int i = 3; i >= 0; --i) {
            if (limb[i] != other.limb[i]) return limb[i] < other.limb[i] ? -1 : 1;
        }
        return 0;
    }

    // Zero counts as one digit, as it does in the 128-bit overload below.
    int digitCount() const {
        Wide rest = *this;
        int digits = 0;
        do {
            rest.divide(10);
            ++digits;
        } while (!rest.isZero());
        return digits;
    }
};

u128 magnitude(__int128 value) {
    return value < 0 ? u128(-value) : u128(value);
}

// For double, each product up to 10^22 is exact, so building the table by repeated multiplication
// brings in no rounding error.
template <class Number, size_t count> constexpr std::array<Number, count> powersOfTen() {
    std::array<Number, count> powers{};
    powers[0] = 1;
    for (size_t i = 1; i < count; ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}

// 10^0 to 10^38: every power of ten a 128-bit magnitude can hold.
constexpr auto kPowersOfTen = powersOfTen<u128, 39>();
// The powers of ten a double holds exactly.
constexpr auto kExactPowers = powersOfTen<double, 23>();

// The bound on the index ends the search at the last table entry: a value of 10^38 or more answers
// 39.
int digitCount(u128 value) {
    int digits = 1;
    while (digits < int(kPowersOfTen.size()) && value >= kPowersOfTen[size_t(digits)])
        ++digits;
    return digits;
}

// Drops the last `count` digits, rounding halves away from zero.
void dropDigits(Wide& value, int count) {
    if (count <= 0) return;
    // The digits before the last dropped one are cut without rounding, so that rounding happens
    // once. 2449 less two digits becomes 244, then 24 with remainder 4, hence 24; rounding at each
    // step would give 245 and then 25.
    for (int i = 0; i < count - 1; ++i)
        value.divide(10);
    if (value.divide(10) >= 5) value.multiplyAdd(1, 1);
}

// A signed exact value brought back into 38 digits and the scale limit.
std::pair<__int128, int> reduced(bool negative, Wide value, int scale) {
    // Counting the digits of a wide value is slow; most values are known to fit without it.
    const bool fits = value.limb[2] == 0 && value.limb[3] == 0 && value.low() < kPowersOfTen[kMaxDigits];
    // The larger of two needs: digits beyond 38 and decimals beyond the scale limit. 12345 at
    // scale 130 has an excess of 2 and becomes 123 at scale 128. Very negative scales are not
    // limited here; fromString() checks for them itself.
    const int excess =
        fits ? scale - kMaxScale : std::max(value.digitCount() - kMaxDigits, scale - kMaxScale);
    if (excess > 0) {
        dropDigits(value, excess);
        scale -= excess;
        if (value.digitCount() > kMaxDigits) { // rounding carried into a 39th digit, which is a 0
            value.divide(10);
            --scale;
        }
    }
    const __int128 mantissa = __int128(value.low());
    return {negative ? -mantissa : mantissa, scale};
}

// Gives the magnitude times 10^zeros; the sign is left to the caller, who also keeps digits plus
// zeros within 76.
Wide aligned(__int128 mantissa, int zeros) {
    Wide w = Wide::of(magnitude(mantissa));
    for (int i = 0; i < zeros; ++i)
        w.multiplyAdd(10, 0);
    return w;
}

QString digitsOf(u128 value) {
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

// ASCII digits alone, because the parser subtracts '0' from the code unit; QChar::isDigit() also
// accepts the digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

Decimal::Decimal(qint64 integer)
    : mantissa_(integer) {}

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) return {};
    // Amounts have few decimals. The fewest that make the value an integer of at most 15 digits which
    // divides back to the same double are its shortest text (15 digits never read back as another
    // double), found without writing it.
    for (int scale = 0; scale <= 9; ++scale) {
        // The product may be slightly off, which the rounding and the division back make up for:
        // 1.15 * 100 falls just below 115, rounds to 115, and 115 / 100 is the same double as
        // 1.15, giving mantissa 115 at scale 2.
        const double scaled = value * kExactPowers[size_t(scale)];
        if (!(std::fabs(scaled) < 1e15)) break;
        const double integer = std::round(scaled);
        if (integer / kExactPowers[size_t(scale)] == value) return Decimal(__int128(qint64(integer)), scale);
    }
    return fromString(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

// Takes an optional sign, digits with at most one point, and an optional exponent; ".5" and "5."
// are valid. The whole text must match, so surrounding spaces or group separators fail. `ok` may
// be null.
Decimal Decimal::fromString(const QString& text, bool* ok) {
    const auto fail = [ok] {
        if (ok) *ok = false;
        return Decimal();
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';

    QString significant; // without leading zeros
    int fractionDigits = 0;
    int digitsSeen = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            ++digitsSeen;
            if (point) ++fractionDigits;
            if (!significant.isEmpty() || c != u'0') significant += c;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digitsSeen == 0) return fail();

    int exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) negativeExponent = text[i++] == u'-';
        int exponentDigits = 0;
        // The cap keeps a long exponent from overflowing int while its remaining digits are still
        // consumed.
        for (; i < n && isDigit(text[i]); ++i, ++exponentDigits)
            exponent = std::min(exponent * 10 + (text[i].unicode() - u'0'), 100000);
        if (exponentDigits == 0) return fail();
        if (negativeExponent) exponent = -exponent;
    }
    if (i != n) return fail();

    // "12.5e3" has one fraction digit and exponent 3: mantissa 125 at scale -2, which is 12500.
    int scale = fractionDigits - exponent;
    // A zero keeps its decimals, so "0.00" prints as "0.00" again; the clamp turns "0e5" into a
    // plain 0.
    if (significant.isEmpty()) {
        if (ok) *ok = true;
        return Decimal(0, std::clamp(scale, 0, kMaxScale));
    }
    bool roundUp = false;
    if (significant.size() > kMaxDigits) {
        // The first digit cut off decides the rounding, and the scale falls by the number of
        // digits cut so that the value keeps its size.
        roundUp = significant[kMaxDigits] >= u'5';
        scale -= int(significant.size() - kMaxDigits);
        significant.truncate(kMaxDigits);
    }
    Wide value;
    for (const QChar c : significant)
        value.multiplyAdd(10, c.unicode() - u'0');
    if (roundUp) value.multiplyAdd(1, 1);
    const auto [mantissa, finalScale] = reduced(negative, value, scale);
    // Too large a number is an error ("1e129" has scale -129), while one too small, such as
    // "1e-200", has been rounded to zero by reduced() and succeeds.
    if (finalScale < -kMaxScale) return fail();
    if (ok) *ok = true;
    return Decimal(mantissa, finalScale);
}

Decimal Decimal::operator+(const Decimal& other) const {
    Decimal a = *this;
    Decimal b = other;
    int target = std::max(a.scale_, b.scale_);
    const int widest = std::max(digitCount(magnitude(a.mantissa_)) + target - a.scale_,
                                digitCount(magnitude(b.mantissa_)) + target - b.scale_);
    // The operands lie too far apart to align exactly, so the lowest places are given up. For 1e80
    // + 1 the width is 81 digits: the target moves from 0 to -5, the 1 rounds to zero, and 1e80
    // aligns to 76 digits.
    if (widest > kWideDigits) {
        target -= widest - kWideDigits;
        a = a.rounded(target);
        b = b.rounded(target);
    }
    Wide wa = aligned(a.mantissa_, target - a.scale_);
    const Wide wb = aligned(b.mantissa_, target - b.scale_);
    const bool aNegative = a.mantissa_ < 0;
    const bool bNegative = b.mantissa_ < 0;
    if (aNegative == bNegative) {
        wa.add(wb);
        const auto [mantissa, scale] = reduced(aNegative, wa, target);
        return Decimal(mantissa, scale);
    }
    // Wide has no sign, so the smaller magnitude is taken from the larger, whose sign the result
    // bears.
    if (wa.compare(wb) >= 0) {
        wa.subtract(wb);
        const auto [mantissa, scale] = reduced(aNegative, wa, target);
        return Decimal(mantissa, scale);
    }
    Wide difference = wb;
    difference.subtract(wa);
    const auto [mantissa, scale] = reduced(bNegative, difference, target);
    return Decimal(mantissa, scale);
}

Decimal Decimal::operator-(const Decimal& other) const {
    return *this + (-other);
}

Decimal Decimal::operator*(const Decimal& other) const {
    // Two 38-digit mantissas give at most 76 digits, so the product is exact until reduced()
    // rounds it. 1.20 * 0.5 is 120 * 5 at scale 2 + 1, that is 0.600.
    const Wide product = Wide::product(magnitude(mantissa_), magnitude(other.mantissa_));
    const bool negative = (mantissa_ < 0) != (other.mantissa_ < 0);
    const auto [mantissa, scale] = reduced(negative, product, scale_ + other.scale_);
    return Decimal(mantissa, scale);
}

Decimal Decimal::operator-() const {
    return Decimal(-mantissa_, scale_);
}

Decimal Decimal::rounded(int places) const {
    // Never pads with zeros: a value with no more decimals than asked for comes back unchanged.
    // Negative places round left of the point: 1250 to -2 places is mantissa 13 at scale -2, or
    // 1300.
    if (places >= scale_) return *this;
    Wide value = Wide::of(magnitude(mantissa_));
    dropDigits(value, scale_ - places);
    const auto [mantissa, scale] = reduced(mantissa_ < 0, value, places);
    return Decimal(mantissa, scale);
}

double Decimal::toDouble() const {
    // Digits within a double's 53 bits and an exact power of ten: one correctly rounded operation,
    // the same double as reading the text.
    if (magnitude(mantissa_) < (u128(1) << 53) && std::abs(scale_) < int(kExactPowers.size())) {
        const double digits = double(qint64(mantissa_));
        return scale_ >= 0 ? digits / kExactPowers[size_t(scale_)] : digits * kExactPowers[size_t(-scale_)];
    }
    return toString().toDouble();
}

QString Decimal::toString() const {
    QString digits = digitsOf(magnitude(mantissa_));
    if (scale_ <= 0) {
        // Without the test, a zero with a negative scale would print as several zeros.
        if (mantissa_ != 0) digits += QString(-scale_, u'0');
    } else {
        // Pads so that a digit stands before the point: mantissa 5 at scale 3 becomes "0005", then
        // "0.005".
        if (digits.size() <= scale_) digits.prepend(QString(scale_ + 1 - digits.size(), u'0'));
        digits.insert(digits.size() - scale_, u'.');
    }
    return mantissa_ < 0 ? u'-' + digits : digits;
}

bool Decimal::isZero() const {
    return mantissa_ == 0;
}

int Decimal::compare(const Decimal& other) const {
    const int sign = mantissa_ > 0 ? 1 : (mantissa_ < 0 ? -1 : 0);
    const int otherSign = other.mantissa_ > 0 ? 1 : (other.mantissa_ < 0 ? -1 : 0);
    if (sign != otherSign) return sign < otherSign ? -1 : 1;
    if (sign == 0) return 0;
    // Same sign: compare magnitudes, first by the place of the leading digit.
    const u128 a = magnitude(mantissa_);
    const u128 b = magnitude(other.mantissa_);
    // Counts the digits before the point: 12.5 gives 3 - 1 = 2, and 0.05 gives 1 - 2 = -1. Values
    // whose counts differ are ordered without aligning, which could overflow 128 bits.
    const int leadA = digitCount(a) - scale_;
    const int leadB = digitCount(b) - other.scale_;
    int magnitudeOrder = 0;
    if (leadA != leadB) {
        magnitudeOrder = leadA < leadB ? -1 : 1;
    } else {
        // Same leading place, so the aligned values have as many digits as the longer one: they fit.
        const int target = std::max(scale_, other.scale_);
        const u128 alignedA = aligned(mantissa_, target - scale_).low();
        const u128 alignedB = aligned(other.mantissa_, target - other.scale_).low();
        magnitudeOrder = alignedA == alignedB ? 0 : (alignedA < alignedB ? -1 : 1);
    }
    // Among negatives the larger magnitude is the smaller value, so the sign flips the order.
    return sign * magnitudeOrder;
}

} // namespace kit::data
