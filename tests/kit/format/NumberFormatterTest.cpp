/*
 * Turns numbers into text and text back into numbers through NumberFormatter, in currency, plain
 * and percent styles. Currency tests start from a fresh formatter for a named locale, and their
 * expected text is either spelled out or built from Qt's locale data with an amount already
 * rounded. Parsing answers in three parts that belong together: the returned flag, the value, and
 * an error text on refusal. A blank text counts as success with no value, not as a refusal.
 */
#include "kit/format/NumberFormatter.h"
#include "kit/data/Decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using kit::NumberFormatter;

namespace {

// Returned by value, so a test can change the increment, digits or leniency of its formatter
// without touching another's.
NumberFormatter currencyIn(const char* locale) {
    NumberFormatter formatter;
    formatter.setLocale(QLocale(QString::fromLatin1(locale)));
    formatter.setNumberStyle(NumberFormatter::Style::Currency);
    return formatter;
}

// The locale's own text, so the test does not depend on which blank the locale data puts before
// the symbol; a negative amount has the minus before it all.
QString localeCurrency(const char* locale, double amount) {
    const QLocale l(QString::fromLatin1(locale));
    // The two decimals are fixed here, so this helper suits only currencies that have cents; yen
    // or won need their text spelled out.
    const QString positive = l.toCurrencyString(std::abs(amount), l.currencySymbol(), 2);
    return amount < 0 ? l.negativeSign() + positive : positive;
}

TEST(CurrencyText, RoundsHalfToEvenAtTheCentInTheUsersLocale) {
    struct Case {
        const char* locale;
        QVariant value;
        double shown;
    };
    // Rounding works on the shortest decimal digits, not on the binary value. The double nearest
    // 2.675 lies slightly below it and would round to 2.67; read as 2.675 it is a tie between 267
    // and 268 cents and goes to the even 268. In the same way 12.345 lies between 1234 and 1235
    // cents and goes to 1234.
    const Case cases[] = {
        {"en_US", 12.345, 12.34}, // a tie goes to the even cent
        {"en_US", 12.355, 12.36},
        {"en_US", 2.675, 2.68}, // read as the platform does: the shortest digits of the double
        {"en_US", 0.125, 0.12},
        {"en_US", 12.3451, 12.35}, // beyond the tie rounds up
        {"en_US", 150000.01, 150000.01},
        {"en_US", 1234567.5, 1234567.5},
        {"en_US", -3.005, -3.0},
        {"en_US", qint64(7), 7.0},
        {"en_US", QVariant::fromValue(kit::data::Decimal::fromString("71.005")), 71.0},
        {"de_DE", 1234.565, 1234.56},
        {"de_DE", 0.1 + 0.2, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.value.toString().toStdString());
        // The expected amount is already rounded to the cent, so Qt's own rounding has no tie to
        // decide and cannot hide a wrong result.
        EXPECT_EQ(currencyIn(c.locale).stringForObjectValue(c.value), localeCurrency(c.locale, c.shown));
    }
}

TEST(CurrencyText, FollowsTheLocalesSymbolAndSeparators) {
    EXPECT_EQ(currencyIn("en_US").stringForObjectValue(1234.5), QStringLiteral("$1,234.50"));
    // Only the two ends are compared, which leaves open the kind of blank between the amount and
    // the symbol.
    const QString german = currencyIn("de_DE").stringForObjectValue(1234.5);
    EXPECT_TRUE(german.startsWith(QStringLiteral("1.234,50"))) << qPrintable(german);
    EXPECT_TRUE(german.endsWith(QStringLiteral("€"))) << qPrintable(german);
}

// The platform's currency style: the currency's own decimals, and a minus sign for a negative
// amount in every locale, never the accounting parentheses.
TEST(CurrencyText, FollowsTheCurrencysDecimalsAndPutsTheMinusFirst) {
    struct Case {
        const char* locale;
        double value;
        // The exact text, blanks included. Non-breaking blanks and the Swedish minus are written
        // as escapes, since they look like an ordinary space and hyphen in an editor.
        const char16_t* shown;
    };
    // A currency without decimals rounds to whole units, again with ties to even: -3.5 yen shows 4
    // after the minus, 2.5 shows 2, and 1234.5 won shows 1,234. The sign is decided after
    // rounding, so -0.001 dollars has none.
    const Case cases[] = {
        {"en_US", 1234.56, u"$1,234.56"},
        {"en_US", -3.5, u"-$3.50"},
        {"en_US", -0.001, u"$0.00"}, // rounds to no amount: no sign
        {"en_GB", -3.5, u"-£3.50"},
        {"ja_JP", 1234.56, u"￥1,235"},
        {"ja_JP", -3.5, u"-￥4"},
        {"ja_JP", 2.5, u"￥2"}, // half to even
        {"ko_KR", 1234.5, u"₩1,234"},
        {"es_CL", -3.5, u"-$4"},
        {"is_IS", 1234.56, u"1.235\u00A0ISK"},
        {"de_DE", -3.5, u"-3,50\u00A0€"},
        {"fr_FR", -1234.5, u"-1\u202F234,50\u00A0€"},
        {"pt_BR", -3.5, u"-R$\u00A03,50"},
        {"es_MX", -3.5, u"-$3.50"},
        {"hi_IN", -3.5, u"-₹3.50"},
        {"zh_CN", -3.5, u"-¥3.50"},
        {"sv_SE", -3.5, u"\u22123,50\u00A0kr"},
        {"de_CH", -1234.5, u"-1’234.50\u00A0CHF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.value));
        EXPECT_EQ(currencyIn(c.locale).stringForObjectValue(c.value), QString::fromUtf16(c.shown));
    }
}

TEST(CurrencyText, KeepsTheCurrencysDecimalsUnderARoundingIncrement) {
    NumberFormatter yen = currencyIn("ja_JP");
    // An increment finer than the currency's smallest unit must not bring decimals back: the yen
    // amount still shows none.
    yen.setRoundingIncrement(0.01);
    EXPECT_EQ(yen.stringForObjectValue(1234.56), QStringLiteral("￥1,235"));
    NumberFormatter dollars = currencyIn("en_US");
    dollars.setRoundingIncrement(0.01);
    EXPECT_EQ(dollars.stringForObjectValue(12.345), QStringLiteral("$12.34"));
    // Digits set by hand win over the currency's.
    dollars.setMaximumFractionDigits(0);
    // With no decimals left, 12.5 is a tie between 12 and 13 and goes to the even 12.
    EXPECT_EQ(dollars.stringForObjectValue(12.5), QStringLiteral("$12"));
}

TEST(CurrencyText, IsEmptyForWhatIsNotANumber) {
    const NumberFormatter formatter = currencyIn("en_US");
    // The text "12" is here because a QVariant would readily convert it to a number; the formatter
    // has to look at the type and not at what converts.
    for (const QVariant& value : {QVariant(), QVariant(QStringLiteral("12")), QVariant(std::nan(""))})
        EXPECT_EQ(formatter.stringForObjectValue(value), QString());
}

TEST(CurrencyParsing, ReadsItsOwnTextAndRefusesJunk) {
    struct Case {
        const char* locale;
        bool lenient;
        QString text;
        std::optional<double> value; // none: refused
    };
    // Being lenient drops the need for the symbol, but the whole text must still be a number:
    // 12abc is refused rather than read as 12. In German the comma marks the decimals, so 12,3,4
    // has one too many. Parentheses are read as a minus although the formatter writes a minus sign
    // itself.
    const Case cases[] = {
        {"en_US", false, QStringLiteral("$1,234.50"), 1234.5},
        {"en_US", false, QStringLiteral("-$3.25"), -3.25},
        {"en_US", false, QStringLiteral("($3.25)"), -3.25},
        {"en_US", false, QStringLiteral("1234.5"), std::nullopt}, // a currency text needs its symbol
        {"en_US", true, QStringLiteral("1234.5"), 1234.5},
        {"en_US", true, QStringLiteral("12abc"), std::nullopt},
        {"en_US", true, QStringLiteral("abc"), std::nullopt},
        {"en_US", true, QStringLiteral("$"), std::nullopt},
        {"en_US", true, QStringLiteral("inf"), std::nullopt},
        {"de_DE", false, localeCurrency("de_DE", 1234.5), 1234.5},
        {"de_DE", true, QStringLiteral("1234,5"), 1234.5},
        {"de_DE", true, QStringLiteral("12,3,4"), std::nullopt},
        {"ja_JP", false, QStringLiteral("-￥4"), -4},
        {"fr_FR", false, QString::fromUtf16(u"-1\u202F234,50\u00A0€"), -1234.5},
        {"sv_SE", false, QString::fromUtf16(u"\u22123,50\u00A0kr"), -3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text.toStdString());
        NumberFormatter formatter = currencyIn(c.locale);
        formatter.setLenient(c.lenient);
        QVariant value;
        QString error;
        const bool ok = formatter.getObjectValue(&value, c.text, &error);
        // Must stop the test on a mismatch: below, a successful parse reads the expected value,
        // which does not exist for a refused case.
        ASSERT_EQ(ok, c.value.has_value());
        if (ok)
            EXPECT_DOUBLE_EQ(value.toDouble(), *c.value);
        else
            EXPECT_FALSE(error.isEmpty());
    }
}

// "NaN" reads as a number to the locale, yet no record can keep one: it is refused in those words.
TEST(NumberParsing, NotANumberIsRefusedInPlainWords) {
    for (const char* text : {"NaN", "nan", " NaN "}) {
        SCOPED_TRACE(text);
        // Taken by value because the elements of a braced list are const and setLenient changes
        // the formatter.
        for (NumberFormatter formatter : {currencyIn("en_US"), NumberFormatter()}) {
            formatter.setLenient(true);
            QVariant value;
            QString error;
            EXPECT_FALSE(formatter.getObjectValue(&value, QString::fromLatin1(text), &error));
            // The message quotes the trimmed text, so " NaN " is reported without its blanks but
            // with its own capitals.
            EXPECT_EQ(
                error,
                QStringLiteral("The value \"%1\" is not a number.").arg(QString::fromLatin1(text).trimmed()));
        }
    }
}

// A whole-number field: a fraction is refused, not cut; a count refuses what is below its minimum.
TEST(NumberParsing, WholeNumbersRefuseFractionsAndCountsRefuseNegatives) {
    struct Case {
        QString text;
        std::optional<qint64> value; // none: refused
    };
    // What counts is the value, not the spelling: 2.0 is whole and accepted as 2, and 1,200 is
    // read with its group separator. The text -0.5 breaks both rules, being a fraction and below
    // the minimum.
    const Case cases[] = {
        {QStringLiteral("2"), 2},
        {QStringLiteral("2.0"), 2},
        {QStringLiteral("1,200"), 1200},
        {QStringLiteral("0"), 0},
        {QStringLiteral("2.5"), std::nullopt},
        {QStringLiteral("-2"), std::nullopt},
        {QStringLiteral("-0.5"), std::nullopt},
    };
    NumberFormatter count;
    count.setLocale(QLocale(QStringLiteral("en_US")));
    count.setAllowsFloats(false);
    count.setMinimum(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QVariant value;
        QString error;
        const bool ok = count.getObjectValue(&value, c.text, &error);
        ASSERT_EQ(ok, c.value.has_value());
        if (ok) {
            // The type matters as well as the amount: a whole-number field gets a 64-bit integer,
            // not a double that happens to be whole.
            EXPECT_EQ(value.typeId(), QMetaType::LongLong);
            EXPECT_EQ(value.toLongLong(), *c.value);
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST(NumberParsing, AnEmptyTextIsTheAbsentValue) {
    // Starts with a number, so the test can tell a value that was cleared from one that was never
    // touched.
    QVariant value = 3.0;
    EXPECT_TRUE(currencyIn("en_US").getObjectValue(&value, QStringLiteral("  "), nullptr));
    EXPECT_FALSE(value.isValid());
}

TEST(DecimalText, KeepsOnlyTheDigitsThatCount) {
    NumberFormatter formatter;
    formatter.setLocale(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(formatter.stringForObjectValue(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(formatter.stringForObjectValue(1234.0), QStringLiteral("1,234"));
    EXPECT_EQ(formatter.stringForObjectValue(0.0005), QStringLiteral("0"));
    EXPECT_EQ(formatter.stringForObjectValue(-0.0004), QStringLiteral("0"));
    formatter.setNumberStyle(NumberFormatter::Style::Percent);
    // The value is scaled by 100 before it is rounded: 0.215 becomes 21.5, a tie that goes to the
    // even 22. Parsing divides again, so 21% comes back as 0.21.
    EXPECT_EQ(formatter.stringForObjectValue(0.215), QStringLiteral("22%"));
    QVariant value;
    ASSERT_TRUE(formatter.getObjectValue(&value, QStringLiteral("21%"), nullptr));
    EXPECT_DOUBLE_EQ(value.toDouble(), 0.21);
}

} // namespace
