#pragma once

#include "kit/format/Formatter.h"

#include <QLocale>

namespace kit {

// Numbers as text in a locale: plain decimals, currency (the locale's symbol and separators) or
// percent; rounding to the fraction digits halves to even, as the platform's formatter does.
class NumberFormatter : public Formatter {
public:
    enum class Style { Decimal, Currency, Percent };

    NumberFormatter();

    Style numberStyle() const { return style_; }
    void setNumberStyle(Style style);
    QLocale locale() const { return locale_; }
    void setLocale(const QLocale& locale) { locale_ = locale; }
    int minimumFractionDigits() const { return minimumFractionDigits_; }
    void setMinimumFractionDigits(int digits) { minimumFractionDigits_ = digits; }
    int maximumFractionDigits() const { return maximumFractionDigits_; }
    void setMaximumFractionDigits(int digits) { maximumFractionDigits_ = digits; }
    // Lenient: also reads a plain number ("1234.5") where the style expects a symbol or grouping.
    bool isLenient() const { return lenient_; }
    void setLenient(bool lenient) { lenient_ = lenient; }

    // An absent or non-numeric value gives the empty text.
    QString stringForObjectValue(const QVariant& value) const override;
    // The value is a double; an empty text is the absent value.
    bool getObjectValue(QVariant* value, const QString& text, QString* errorDescription) const override;

private:
    Style style_ = Style::Decimal;
    QLocale locale_;
    int minimumFractionDigits_ = 0;
    int maximumFractionDigits_ = 3;
    bool lenient_ = false;
};

} // namespace kit
