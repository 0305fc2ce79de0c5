#pragma once

#include <QMetaType>
#include <QString>

namespace kit::data {

// An exact decimal number (sign, up to 38 significant digits and a scale), for money arithmetic
// where a binary double would drift. A default-made Decimal is zero.
class Decimal {
public:
    Decimal() = default;
    Decimal(qint64 integer); // NOLINT: an integer is exactly a decimal
    // The shortest text that reads back as the same double ("0.1" for 0.1), so 0.21 stays 0.21.
    // Not-a-number and infinities give zero.
    static Decimal fromDouble(double value);
    // "12.50", "-3", "1e-2", ".5"; false in *ok (and zero) for anything else. Beyond 38 significant
    // digits the number is rounded.
    static Decimal fromString(const QString& text, bool* ok = nullptr);

    // Sums and products keep every digit while 38 significant digits suffice; beyond that the
    // least significant digits are rounded away.
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal operator*(const Decimal& other) const;
    Decimal operator-() const;
    // Rounds to `places` digits after the point, halves away from zero; fewer digits stay as they are.
    Decimal rounded(int places) const;

    double toDouble() const;
    QString toString() const; // plain notation, no exponent, as many decimals as the scale ("12.50")
    bool isZero() const;

    friend bool operator==(const Decimal& a, const Decimal& b) { return a.compare(b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return a.compare(b) < 0; }
    int compare(const Decimal& other) const;

private:
    Decimal(__int128 mantissa, int scale)
        : mantissa_(mantissa)
        , scale_(scale) {}

    __int128 mantissa_ = 0;
    int scale_ = 0; // value = mantissa_ / 10^scale_
};

} // namespace kit::data

Q_DECLARE_METATYPE(kit::data::Decimal)
