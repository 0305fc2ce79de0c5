#include "kit/text/Formatters.h"

#include "kit/core/Clock.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kit::text {

namespace {

// The locale's long date without the weekday and with short month names: its medium form.
QString mediumPattern(const QLocale& locale) {
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,\\s]*"));
    pattern.remove(weekday);
    pattern.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return pattern.trimmed();
}

QDate dateOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        return moment.timeSpec() == Qt::LocalTime ? moment.date() : moment.toTimeZone(Clock::zone()).date();
    }
    if (value.typeId() == QMetaType::QDate) return value.toDate();
    return {};
}

} // namespace

DateFormatter::DateFormatter(Style style) {
    const QLocale locale;
    switch (style) {
    case Style::Short:
        pattern_ = locale.dateFormat(QLocale::ShortFormat);
        break;
    case Style::Medium:
        pattern_ = mediumPattern(locale);
        break;
    case Style::Long:
        pattern_ = locale.dateFormat(QLocale::LongFormat);
        break;
    }
}

DateFormatter DateFormatter::withFormat(const QString& pattern) {
    DateFormatter formatter;
    formatter.pattern_ = pattern;
    return formatter;
}

QString DateFormatter::stringForObjectValue(const QVariant& value) const {
    const QDate date = dateOf(value);
    if (!date.isValid()) return {};
    return QLocale().toString(date, pattern_);
}

bool DateFormatter::getObjectValue(QVariant* value, const QString& text, QString* errorDescription) const {
    const QDate date = QLocale().toDate(text.trimmed(), pattern_);
    if (!date.isValid()) {
        if (errorDescription) *errorDescription = QStringLiteral("Invalid date");
        return false;
    }
    if (value) *value = date.startOfDay();
    return true;
}

PaddedIntegerFormatter::PaddedIntegerFormatter(int width, QChar padding)
    : width_(width)
    , padding_(padding) {}

QString PaddedIntegerFormatter::stringForObjectValue(const QVariant& value) const {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!value.isValid() || !ok || std::isnan(number)) return {};
    // Beyond a 64-bit integer llround has no answer: such a value is said to be out of range.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (!(number > -kLimit && number < kLimit)) return outOfRangeText();
    return QString::number(qint64(std::llround(number))).rightJustified(width_, padding_);
}

QString PaddedIntegerFormatter::outOfRangeText() const {
    return QString(std::max(width_, 3), u'#');
}

bool PaddedIntegerFormatter::getObjectValue(QVariant* value, const QString& text,
                                            QString* errorDescription) const {
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok) {
        if (errorDescription) *errorDescription = QStringLiteral("Invalid number");
        return false;
    }
    if (value) *value = number;
    return true;
}

} // namespace kit::text
