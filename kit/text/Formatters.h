#pragma once

#include "kit/format/Formatter.h"

#include <QLocale>
#include <QString>

namespace kit::text {

// Dates as text in the current locale: a style ("Dec 19, 2026" for medium) or a pattern ("yyyy").
class DateFormatter : public kit::Formatter {
public:
    enum class Style { Short, Medium, Long };

    explicit DateFormatter(Style style = Style::Medium);
    static DateFormatter withFormat(const QString& pattern);

    QString dateFormat() const { return pattern_; }

    // A value that is no date gives the empty text.
    QString stringForObjectValue(const QVariant& value) const override;
    bool getObjectValue(QVariant* value, const QString& text, QString* errorDescription) const override;

private:
    QString pattern_;
};

// Whole numbers padded on the left to a width ("#0", width 6, blank: "    42"). A number too large for
// a 64-bit integer, infinities included, shows as the out-of-range text.
class PaddedIntegerFormatter : public kit::Formatter {
public:
    PaddedIntegerFormatter(int width, QChar padding);

    QString stringForObjectValue(const QVariant& value) const override;
    bool getObjectValue(QVariant* value, const QString& text, QString* errorDescription) const override;
    // "#" repeated to the width, at least three.
    QString outOfRangeText() const;

private:
    int width_;
    QChar padding_;
};

} // namespace kit::text
