/*
 * Checks how dates are written for the user: patterns widened to four-digit years, the medium
 * format of a locale, and the text of a date or moment. The format helper is handed its locale but
 * the text helper takes none, so the last test sets Qt's default locale and puts C back at its
 * end.
 */
#include "kit/format/DateStyle.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TEST(DateStyle, YearsAreWrittenInFourDigits) {
    // An unquoted run of y becomes yyyy whether it had one letter or two, while quoted text stays
    // as it is: 'yy' yy gives 'yy' yyyy.
    const std::pair<const char*, const char*> cases[] = {
        {"M/d/yy", "M/d/yyyy"},
        {"dd.MM.yyyy", "dd.MM.yyyy"},
        {"d 'de' MMMM 'de' y", "d 'de' MMMM 'de' yyyy"},
        {"'yy' yy", "'yy' yyyy"},
    };
    for (const auto& [pattern, fourDigits] : cases) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(kit::withFourDigitYears(QString::fromLatin1(pattern)), QString::fromLatin1(fourDigits));
    }
}

// The medium date of every locale names the month and the whole year, at both ends of the years a
// date edit reaches.
TEST(DateStyle, TheMediumDateOfEveryLocaleShowsTheWholeYear) {
    for (const char* name : {"en_US", "en_GB", "de_DE", "es_AR", "fr_FR", "ja_JP", "C"}) {
        SCOPED_TRACE(name);
        const QLocale locale{QString::fromLatin1(name)};
        const QString format = kit::mediumDateFormat(locale);
        EXPECT_FALSE(format.contains(QLatin1String("dddd"))) << "no weekday";
        EXPECT_TRUE(locale.toString(QDate(9999, 12, 31), format).contains(QLatin1String("9999")));
        EXPECT_TRUE(locale.toString(QDate(105, 3, 1), format).contains(QLatin1String("0105")));
    }
    EXPECT_EQ(kit::mediumDateFormat(QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("MMM d, yyyy"));
}

TEST(DateStyle, AStoredMomentShowsTheDayItNamesHere) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // East of UTC this midnight is still Feb 28 in UTC, so the UTC form below shows Mar 1 only
    // when it is turned back to local time first.
    const QDateTime localMidnight = QDate(1700, 3, 1).startOfDay();
    EXPECT_EQ(kit::mediumDateText(localMidnight), QStringLiteral("Mar 1, 1700"));
    EXPECT_EQ(kit::mediumDateText(localMidnight.toUTC()), QStringLiteral("Mar 1, 1700"));
    EXPECT_EQ(kit::mediumDateText(QDate(9999, 12, 31)), QStringLiteral("Dec 31, 9999"));
    EXPECT_EQ(kit::mediumDateText(QStringLiteral("Mar 1, 1700")), QString()) << "text is no date";
    QLocale::setDefault(QLocale::c());
}

} // namespace
