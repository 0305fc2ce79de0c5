#pragma once

#include "kit/format/Formatter.h"

#include <QLocale>

#include <optional>

namespace kit {

// Numbers as text in a locale: plain decimals, currency (the locale's symbol and separators) or
// percent; rounding to the fraction digits halves to even, as the platform's formatter does.
// Currency takes the currency's own number of decimals (none for the yen) unless told otherwise, and
// writes a negative amount with the locale's minus sign before it ("-$3.50"), in every locale.
class NumberFormatter : public Formatter {
public:
    enum class Style { Decimal, Currency, Percent };

    NumberFormatter();

    Style numberStyle() const { return style_; }
    void setNumberStyle(Style style);
    QLocale locale() const { return locale_; }
    void setLocale(const QLocale& locale) { locale_ = locale; }
    // Currency style: the currency's own decimals until one of them is set.
    int minimumFractionDigits() const;
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const;
    void setMaximumFractionDigits(int digits);
    // Values are rounded to a multiple of it before they are shown: a power of ten (0.01 rounds to
    // the cent); 0 rounds only to the fraction digits.
    double roundingIncrement() const { return roundingIncrement_; }
    void setRoundingIncrement(double increment) { roundingIncrement_ = increment; }
    // Whether a number with a fraction is taken; without, "2.5" is refused and values are integers.
    bool allowsFloats() const { return allowsFloats_; }
    void setAllowsFloats(bool allows) { allowsFloats_ = allows; }
    // The least value taken, when there is one ("-2" for a count, say, is refused with 0).
    std::optional<double> minimum() const { return minimum_; }
    void setMinimum(std::optional<double> minimum) { minimum_ = minimum; }
    // Lenient: also reads a plain number ("1234.5") where the style expects a symbol or grouping.
    bool isLenient() const { return lenient_; }
    void setLenient(bool lenient) { lenient_ = lenient; }

    // An absent or non-numeric value gives the empty text.
    QString stringForObjectValue(const QVariant& value) const override;
    // The value is a double (an integer when floats are not allowed); an empty text is the absent
    // value.
    bool getObjectValue(QVariant* value, const QString& text, QString* errorDescription) const override;

private:
    Style style_ = Style::Decimal;
    QLocale locale_;
    int minimumFractionDigits_ = 0;
    int maximumFractionDigits_ = 3;
    bool currencyDigits_ = false;
    double roundingIncrement_ = 0;
    bool allowsFloats_ = true;
    std::optional<double> minimum_;
    bool lenient_ = false;
};

} // namespace kit
