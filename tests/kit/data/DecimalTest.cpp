/*
 * Checks that Decimal does exact base-ten arithmetic, reads and prints text strictly, and converts
 * to and from double without loss within a stated range. Results are mostly compared through
 * toString(), because equality ignores trailing zeros while the text shows the number of places
 * kept. The later tests cover the limits: results longer than 38 digits, extreme doubles and
 * values that are not finite.
 */
#include "kit/data/Decimal.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QVariant>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using kit::data::Decimal;

namespace {

// Unreadable text fails the calling test but does not stop it; the value is still returned.
Decimal d(const char* text) {
    bool ok = false;
    const Decimal value = Decimal::fromString(QString::fromLatin1(text), &ok);
    EXPECT_TRUE(ok) << text;
    return value;
}

TEST(Decimal, MoneyArithmeticIsExact) {
    EXPECT_EQ(Decimal::fromDouble(0.1) + Decimal::fromDouble(0.2), d("0.3"));
    EXPECT_EQ((Decimal::fromDouble(0.1) + Decimal::fromDouble(0.2)).toString(), "0.3");
    EXPECT_EQ(Decimal::fromDouble(150000.01).toString(), "150000.01");
    EXPECT_EQ(Decimal::fromDouble(0.21).toString(), "0.21");

    // The places of the factors add up: 21 * 15000001 = 315000021 with 2 + 2 places gives
    // 31500.0021.
    const Decimal product = Decimal::fromDouble(0.21) * Decimal::fromDouble(150000.01);
    EXPECT_EQ(product.toString(), "31500.0021");
    EXPECT_EQ(product.rounded(2).toString(), "31500.00");
    EXPECT_EQ((-Decimal::fromDouble(0.21) * d("150000.01")).toString(), "-31500.0021");

    EXPECT_EQ(d("0.3") - d("0.1"), d("0.2"));
    // A sum or difference keeps the larger number of places, so the zero of 2.50 survives in
    // -1.50.
    EXPECT_EQ((d("1") - d("2.50")).toString(), "-1.50");
    EXPECT_EQ((d("0.1") * d("0.1")).toString(), "0.01");
    EXPECT_EQ((Decimal(12) + d("0.005")).toString(), "12.005");
    EXPECT_DOUBLE_EQ(d("31500.0021").toDouble(), 31500.0021);
}

// Besides plain halves, the cases cover a carry into a new digit (9.995 to 10.00), a negative that
// rounds to zero and loses its sign, a value with fewer places than asked, which is not padded,
// and negative places: 1250 at -2 is 12.5 hundreds, hence 1300. 0.449 gives 0.4, since rounding in
// two steps through 0.45 would wrongly give 0.5.
TEST(Decimal, RoundsHalvesAwayFromZero) {
    const struct {
        const char* value;
        int places;
        const char* rounded;
    } cases[] = {
        {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"},  {"2.5", 0, "3"},
        {"-2.5", 0, "-3"},    {"0.005", 2, "0.01"},   {"-0.004", 2, "0.00"}, {"9.995", 2, "10.00"},
        {"0.449", 1, "0.4"},  {"12.5", 2, "12.5"},    {"1250", -2, "1300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(d(c.value).rounded(c.places).toString(), c.rounded);
    }
}

// Zeros after the point are kept and superfluous leading ones dropped, so 007.10 reads as 7.10; an
// exponent is worked into plain digits.
TEST(Decimal, ReadsPlainNumbersAndRefusesEverythingElse) {
    const struct {
        const char* text;
        const char* value;
    } readable[] = {
        {"12.50", "12.50"}, {"-3", "-3"},       {"1e-2", "0.01"},   {".5", "0.5"}, {"+7", "7"},
        {"2.5E+3", "2500"}, {"0.000", "0.000"}, {"007.10", "7.10"}, {"-0", "0"},
    };
    for (const auto& c : readable) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(d(c.text).toString(), c.value);
    }
    for (const char* text :
         {"", "abc", "1.2.3", "1e", "e5", " 1", "1 ", "1,5", "--1", ".", "-", "0x10", "1e5x", "∞"}) {
        SCOPED_TRACE(text);
        // Starts as true so that the check below proves fromString cleared it.
        bool ok = true;
        EXPECT_TRUE(Decimal::fromString(QString::fromUtf8(text), &ok).isZero());
        EXPECT_FALSE(ok);
    }
}

TEST(Decimal, ComparesByValueWhateverTheScale) {
    EXPECT_EQ(d("1.10"), d("1.1"));
    EXPECT_LT(d("-1"), d("0.5"));
    EXPECT_LT(d("1e-2"), d("0.1"));
    EXPECT_LT(d("-0.2"), d("-0.1"));
    // Digits alone would mislead here: 9999 is greater than 100 until both are brought to the same
    // scale.
    EXPECT_LT(d("99.99"), d("100"));
    EXPECT_EQ(d("0"), d("-0.00"));
    EXPECT_EQ(QVariant::fromValue(d("2.50")), QVariant::fromValue(d("2.5")));
}

TEST(Decimal, BeyondThirtyEightDigitsRoundsInsteadOfOverflowing) {
    // The exact square is 37 nines, an 8, 37 zeros and a 1; keeping 38 digits turns that last 1
    // into a zero.
    const Decimal nines = d("99999999999999999999999999999999999999"); // 38 digits
    EXPECT_EQ((nines * nines).toString(),
              QString(37, u'9') + "8" + QString(38, u'0')); // (10^38 - 1)^2 kept to 38 digits
    EXPECT_EQ((nines + Decimal(1)).toString(), "1" + QString(38, u'0'));
    // The exact sum would need 61 digits, so the small term drops out.
    EXPECT_EQ((d("1e30") + d("1e-30")), d("1e30"));
    EXPECT_EQ(d("123456789012345678901234567890123456789.5").toString(),
              "123456789012345678901234567890123456790");
    // The exact sum, -(2 * 10^38 - 2), has 39 digits; its last digit, 8, rounds up and carries
    // through all the nines.
    EXPECT_EQ((-nines - nines).toString(), "-2" + QString(38, u'0'));
}

// A double becomes the decimal of its shortest text, and that decimal the same double again, whatever
// way either conversion takes: amounts with few decimals, awkward ones and arbitrary bit patterns.
TEST(Decimal, DoublesConvertAsTheirShortestTextReadsBack) {
    std::vector<double> valores = {
        0.1,  0.2,  0.3,    0.30000000000000004, 1234.63, 0.285,  -0.0,  1e14,
        1e15, 1e-7, 5e-324, 9007199254740993.0,  1e300,   -10.25, 0.175, 123456789.123456789};
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    QRandomGenerator azar(30);
    for (int i = 0; i < 20000; ++i) {
        // Whole numbers from -5 * 10^14 up to just below 5 * 10^14, then divided by a power of ten
        // from 0 to 12 to spread the decimals.
        const qint64 entero = qint64(azar.bounded(Q_INT64_C(1000000000000000))) - Q_INT64_C(500000000000000);
        valores.push_back(double(entero) / std::pow(10.0, azar.bounded(13)));
        double cualquiera;
        const quint64 bits = azar.generate64();
        std::memcpy(&cualquiera, &bits, sizeof cualquiera);
        if (std::isfinite(cualquiera)) valores.push_back(cualquiera);
    }
    for (double valor : valores) {
        const QString texto = QString::number(valor, 'g', QLocale::FloatingPointShortest);
        SCOPED_TRACE(texto.toStdString());
        const Decimal decimal = Decimal::fromDouble(valor);
        // Comparing text rather than values also requires both routes to keep the same number of
        // places.
        ASSERT_EQ(decimal.toString(), Decimal::fromString(texto).toString());
        // Beyond 128 places either way a decimal keeps nothing.
        if (valor == 0 || (std::fabs(valor) > 1e-100 && std::fabs(valor) < 1e120)) {
            // Negative zero passes too, since -0.0 == 0.0.
            ASSERT_EQ(decimal.toDouble(), valor);
        }
        // Holds even outside the range above: where digits are lost, the number and its text must
        // still give the same double.
        ASSERT_EQ(decimal.toDouble(), decimal.toString().toDouble());
    }
}

// The result alone cannot be told from a real zero, so a caller who cares must test the double
// before converting.
TEST(Decimal, NotANumberAndInfinityGiveZero) {
    EXPECT_TRUE(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()).isZero());
    EXPECT_TRUE(Decimal::fromDouble(std::numeric_limits<double>::infinity()).isZero());
}

} // namespace
