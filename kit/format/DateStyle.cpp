/*
 * Cuts a locale's long date pattern down to the medium style and prints with it the calendar day
 * drawn from a date or date-time.
 */
#include "kit/format/DateStyle.h"

#include "kit/core/Clock.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kit {

QString withFourDigitYears(const QString& pattern) {
    QString fourDigits;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A doubled quote toggles twice, so the state after it is unchanged.
        if (c == u'\'') quoted = !quoted;
        if (quoted || c != u'y') {
            fourDigits += c;
            continue;
        }
        while (i + 1 < pattern.size() && pattern.at(i + 1) == u'y')
            ++i;
        fourDigits += QLatin1String("yyyy");
    }
    return fourDigits;
}

QString mediumDateFormat(const QLocale& locale) {
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,\\s]*"));
    // Takes the separators along with the weekday: "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy".
    pattern.remove(weekday);
    pattern.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return withFourDigitYears(pattern.trimmed());
}

QDate dayOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        // A moment in another time spec is converted first, since its day may differ: 23:30 UTC on
        // January 5 is January 6 in a zone two hours ahead.
        return moment.timeSpec() == Qt::LocalTime ? moment.date() : moment.toTimeZone(Clock::zone()).date();
    }
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    return {};
}

QString mediumDateText(const QVariant& value) {
    const QDate day = dayOf(value);
    if (!day.isValid()) return {};
    const QLocale locale;
    return locale.toString(day, mediumDateFormat(locale));
}

} // namespace kit
