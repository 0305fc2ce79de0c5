/*
 * Turns dates and whole numbers into text and reads them back. A date formatter settles its
 * pattern when it is made, then uses it in both directions with the default locale at the time of
 * each call. A failed read returns false and leaves the caller's value as it was.
 */
#include "kit/text/Formatters.h"

#include "kit/format/DateStyle.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace kit::text {

DateFormatter::DateFormatter(Style style) {
    const QLocale locale;
    switch (style) {
    case Style::Short:
        pattern_ = withFourDigitYears(locale.dateFormat(QLocale::ShortFormat));
        break;
    case Style::Medium:
        pattern_ = mediumDateFormat(locale);
        break;
    case Style::Long:
        pattern_ = withFourDigitYears(locale.dateFormat(QLocale::LongFormat));
        break;
    }
}

DateFormatter DateFormatter::withFormat(const QString& pattern) {
    DateFormatter formatter;
    formatter.pattern_ = pattern;
    return formatter;
}

QString DateFormatter::stringForObjectValue(const QVariant& value) const {
    const QDate date = dayOf(value);
    if (!date.isValid()) return {};
    return QLocale().toString(date, pattern_);
}

bool DateFormatter::getObjectValue(QVariant* value, const QString& text, QString* errorDescription) const {
    const QDate date = QLocale().toDate(text.trimmed(), pattern_);
    if (!date.isValid()) {
        if (errorDescription) *errorDescription = QStringLiteral("Invalid date");
        return false;
    }
    // The day's first moment in local time, which is not midnight where a clock change skips it.
    if (value) *value = date.startOfDay();
    return true;
}

PaddedIntegerFormatter::PaddedIntegerFormatter(int width, QChar padding)
    : width_(width)
    , padding_(padding) {}

QString PaddedIntegerFormatter::stringForObjectValue(const QVariant& value) const {
    bool ok = false;
    const double number = value.toDouble(&ok);
    // NaN has to leave here: it fails both comparisons below and would show as out of range.
    if (!value.isValid() || !ok || std::isnan(number)) return {};
    // Beyond a 64-bit integer llround has no answer: such a value is said to be out of range.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (!(number > -kLimit && number < kLimit)) return outOfRangeText();
    // Halves round away from zero: 2.5 gives 3, -2.5 gives -3. A number longer than the width is
    // not cut, so 1234 at width 3 stays "1234".
    return QString::number(qint64(std::llround(number))).rightJustified(width_, padding_);
}

QString PaddedIntegerFormatter::outOfRangeText() const {
    return QString(std::max(width_, 3), u'#');
}

bool PaddedIntegerFormatter::getObjectValue(QVariant* value, const QString& text,
                                            QString* errorDescription) const {
    bool ok = false;
    // Trimming drops blank padding, so "    42" reads as 42; padding such as '*' stays and fails
    // the parse.
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok) {
        if (errorDescription) *errorDescription = QStringLiteral("Invalid number");
        return false;
    }
    if (value) *value = number;
    return true;
}

} // namespace kit::text
