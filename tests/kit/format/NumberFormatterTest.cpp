#include "kit/format/NumberFormatter.h"
#include "kit/data/Decimal.h"

#include <gtest/gtest.h>

using kit::NumberFormatter;

namespace {

NumberFormatter currencyIn(const char* locale) {
    NumberFormatter formatter;
    formatter.setLocale(QLocale(QString::fromLatin1(locale)));
    formatter.setNumberStyle(NumberFormatter::Style::Currency);
    return formatter;
}

// The locale's own text, so the test does not depend on which blank the locale data puts before
// the symbol.
QString localeCurrency(const char* locale, double amount) {
    const QLocale l(QString::fromLatin1(locale));
    return l.toCurrencyString(amount, l.currencySymbol(), 2);
}

TEST(CurrencyText, RoundsHalfToEvenAtTheCentInTheUsersLocale) {
    struct Case {
        const char* locale;
        QVariant value;
        double shown;
    };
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
        EXPECT_EQ(currencyIn(c.locale).stringForObjectValue(c.value), localeCurrency(c.locale, c.shown));
    }
}

TEST(CurrencyText, FollowsTheLocalesSymbolAndSeparators) {
    EXPECT_EQ(currencyIn("en_US").stringForObjectValue(1234.5), QStringLiteral("$1,234.50"));
    const QString german = currencyIn("de_DE").stringForObjectValue(1234.5);
    EXPECT_TRUE(german.startsWith(QStringLiteral("1.234,50"))) << qPrintable(german);
    EXPECT_TRUE(german.endsWith(QStringLiteral("€"))) << qPrintable(german);
}

TEST(CurrencyText, IsEmptyForWhatIsNotANumber) {
    const NumberFormatter formatter = currencyIn("en_US");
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text.toStdString());
        NumberFormatter formatter = currencyIn(c.locale);
        formatter.setLenient(c.lenient);
        QVariant value;
        QString error;
        const bool ok = formatter.getObjectValue(&value, c.text, &error);
        ASSERT_EQ(ok, c.value.has_value());
        if (ok)
            EXPECT_DOUBLE_EQ(value.toDouble(), *c.value);
        else
            EXPECT_FALSE(error.isEmpty());
    }
}

TEST(NumberParsing, AnEmptyTextIsTheAbsentValue) {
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
    EXPECT_EQ(formatter.stringForObjectValue(0.215), QStringLiteral("22%"));
    QVariant value;
    ASSERT_TRUE(formatter.getObjectValue(&value, QStringLiteral("21%"), nullptr));
    EXPECT_DOUBLE_EQ(value.toDouble(), 0.21);
}

} // namespace
