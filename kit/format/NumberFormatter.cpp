/*
 * Formats numbers as plain, currency or percent text in a locale, and parses such text back.
 * Formatting works on decimal digits held as text: the value is spelled out, scaled for percent
 * and rounded there, and only the finished digits become a double for the locale to lay out.
 * Parsing strips parentheses, symbols and blanks, lets the locale read the rest, then applies the
 * whole-number and minimum rules. Both directions depend on the style, which also resets the
 * fraction digits, so custom digits have to be set after it.
 */
#include "kit/format/NumberFormatter.h"

#include "kit/data/Decimal.h"
#include "kit/data/Numbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// The number's decimal digits in plain notation ("-1234.5"): a Decimal's own, a double's shortest
// text that reads back as the same double, as the platform's formatter reads a double.
QString plainDigits(const QVariant& value) {
    if (isDecimal(value)) return value.value<data::Decimal>().toString();
    // The 'f' form keeps exponents out; roundedDigits splits the text at the point and could not
    // read "1e-07".
    if (isFloating(value)) return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// Adds one unit at the last digit of a run of decimal digits ("199" -> "200", "99" -> "100").
QString incremented(QString digits) {
    // Trailing nines turn to zeros as the carry moves left. When it passes the first digit the
    // text grows by one, so callers must count places from the right.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

const QRegularExpression& nonZero() {
    static const QRegularExpression digit(QStringLiteral("[1-9]"));
    return digit;
}

// A plain decimal text rounded half to even to `places` fraction digits; the answer has exactly
// that many.
QString roundedDigits(const QString& text, int places) {
    const bool negative = text.startsWith(u'-');
    const QString unsignedText = negative ? text.mid(1) : text;
    const qsizetype point = unsignedText.indexOf(u'.');
    QString whole = point < 0 ? unsignedText : unsignedText.left(point);
    QString fraction = point < 0 ? QString() : unsignedText.mid(point + 1);
    // Gives ".5" a whole digit, so that kept has a last digit to test even with no places.
    if (whole.isEmpty()) whole = QStringLiteral("0");
    // Pads to one digit more than is kept, so dropped[0] exists: "3" at two places gives kept
    // "300" and dropped "0".
    fraction = fraction.leftJustified(places + 1, u'0');
    const QString kept = whole + fraction.left(places);
    const QString dropped = fraction.mid(places);
    const bool beyondHalf = dropped[0] > u'5' || (dropped[0] == u'5' && dropped.mid(1).contains(nonZero()));
    const bool half = dropped[0] == u'5' && !beyondHalf;
    const bool lastOdd = (kept.back().unicode() - u'0') % 2 == 1;
    // An exact half goes up only after an odd digit: at two places "2.345" stays "2.34" while
    // "2.355" becomes "2.36". Any nonzero digit after the 5 makes it more than half, so "2.3451"
    // gives "2.35".
    const bool up = beyondHalf || (half && lastOdd);
    QString digits = up ? incremented(kept) : kept;
    // The point is placed from the right because a carry may have lengthened the digits: "99.96"
    // at one place goes from "999" to "1000", hence "100.0".
    QString result = digits.left(digits.size() - places);
    if (places > 0) result += u'.' + digits.right(places);
    // A negative number that rounds to zero loses its minus, so "-0.001" at two places is "0.00".
    const bool zero = !digits.contains(nonZero());
    return negative && !zero ? u'-' + result : result;
}

// Fraction digits worth showing: trailing zeros go down to the minimum.
int shownFractionDigits(const QString& rounded, int minimum) {
    const qsizetype point = rounded.indexOf(u'.');
    if (point < 0) return 0;
    int digits = int(rounded.size() - point - 1);
    while (digits > minimum && rounded[point + digits] == u'0')
        --digits;
    return digits;
}

// The text without the blanks a locale puts around a symbol (the no-break spaces among them).
QString withoutBlanks(QString text) {
    // Without Unicode properties \s matches only ASCII blanks, so the no-break spaces are listed
    // by code.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{00A0}\\x{202F}]"));
    text.remove(blanks);
    return text;
}

// The decimals of the locale's currency, as the locale writes an amount of it: "￥0" has none.
int currencyDigits(const QLocale& locale) {
    const QString zero = locale.toCurrencyString(0.0, locale.currencySymbol(), -1);
    // Searching for the point together with a zero digit avoids stopping at a point inside the
    // currency symbol.
    const QString fractionStart = locale.decimalPoint() + locale.zeroDigit();
    const qsizetype point = zero.indexOf(fractionStart);
    if (point < 0) return 0;
    int digits = 0;
    for (qsizetype at = point + locale.decimalPoint().size(); zero.mid(at).startsWith(locale.zeroDigit());
         at += locale.zeroDigit().size())
        ++digits;
    return digits;
}

// The places a power-of-ten rounding increment keeps (0.01: 2); -1 for none.
int incrementPlaces(double increment) {
    // Written as a negation so that NaN, like zero and negative increments, also means no
    // increment.
    if (!(increment > 0)) return -1;
    return std::max(0, int(std::lround(-std::log10(increment))));
}

} // namespace

NumberFormatter::NumberFormatter() = default;

int NumberFormatter::minimumFractionDigits() const {
    return currencyDigits_ ? currencyDigits(locale_) : minimumFractionDigits_;
}

void NumberFormatter::setMinimumFractionDigits(int digits) {
    // While the locale decides the digits, both limits come from it. The other limit is stored
    // before the flag is cleared, or it would fall back to whatever the field last held.
    if (currencyDigits_) maximumFractionDigits_ = maximumFractionDigits();
    currencyDigits_ = false;
    minimumFractionDigits_ = digits;
}

int NumberFormatter::maximumFractionDigits() const {
    return currencyDigits_ ? currencyDigits(locale_) : maximumFractionDigits_;
}

void NumberFormatter::setMaximumFractionDigits(int digits) {
    // The locale's minimum is kept too, but lowered to the new maximum if it is larger.
    if (currencyDigits_) minimumFractionDigits_ = std::min(minimumFractionDigits(), digits);
    currencyDigits_ = false;
    maximumFractionDigits_ = digits;
}

void NumberFormatter::setNumberStyle(Style style) {
    style_ = style;
    currencyDigits_ = style == Style::Currency;
    switch (style) {
    case Style::Decimal:
        minimumFractionDigits_ = 0;
        maximumFractionDigits_ = 3;
        break;
    case Style::Currency:
        minimumFractionDigits_ = 2;
        maximumFractionDigits_ = 2;
        break;
    case Style::Percent:
        minimumFractionDigits_ = 0;
        maximumFractionDigits_ = 0;
        break;
    }
}

QString NumberFormatter::stringForObjectValue(const QVariant& value) const {
    if (!isNumber(value)) return {};
    if ((value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) &&
        !std::isfinite(value.toDouble()))
        return {};
    QString digits = plainDigits(value);
    // Scaled as a Decimal, since 0.07 * 100 in doubles is 7.000000000000001.
    if (style_ == Style::Percent)
        digits = plainDigits(QVariant::fromValue(data::Decimal::fromString(digits) * 100));
    const int most = maximumFractionDigits();
    // The maximum wins when the minimum is set above it.
    const int least = std::min(minimumFractionDigits(), most);
    const int increment = incrementPlaces(roundingIncrement_);
    const QString rounded = roundedDigits(digits, increment < 0 ? most : std::min(most, increment));
    // The increment may leave fewer digits than the minimum; the locale then pads with zeros, so
    // "4" with a minimum of two shows as "4.00".
    const int places = std::max(shownFractionDigits(rounded, least), least);
    // The digits are already rounded, so the locale only lays them out.
    const double amount = rounded.toDouble();
    switch (style_) {
    case Style::Currency: {
        // The minus goes before the whole amount, never as the accounting "($3.50)".
        const QString text = locale_.toCurrencyString(std::abs(amount), locale_.currencySymbol(), places);
        return amount < 0 ? locale_.negativeSign() + text : text;
    }
    case Style::Percent:
        return locale_.toString(amount, 'f', places) + locale_.percent();
    case Style::Decimal:
        break;
    }
    return locale_.toString(amount, 'f', places);
}

// Writes *value only on success; both output pointers may be null. Blank text is accepted and
// yields a null QVariant.
bool NumberFormatter::getObjectValue(QVariant* value, const QString& text, QString* errorDescription) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        if (value) *value = QVariant();
        return true;
    }
    QString number = trimmed;
    bool negative = false;
    // An accounting form, "($1.00)", is a negative amount.
    if (number.startsWith(u'(') && number.endsWith(u')')) {
        negative = true;
        number = number.mid(1, number.size() - 2);
    }
    bool hadSymbol = false;
    if (style_ == Style::Currency) {
        // Tries the symbol first, then the ISO code, and removes only the first of them that is
        // found.
        for (const QString& symbol : {locale_.currencySymbol(QLocale::CurrencySymbol),
                                      locale_.currencySymbol(QLocale::CurrencyIsoCode)}) {
            if (!symbol.isEmpty() && number.contains(symbol)) {
                number.remove(symbol);
                hadSymbol = true;
                break;
            }
        }
    } else if (style_ == Style::Percent && number.endsWith(locale_.percent())) {
        number.chop(locale_.percent().size());
        hadSymbol = true;
    }
    // Blanks inside the number go as well, so "1 234" reads as 1234 where a locale groups with
    // spaces.
    number = withoutBlanks(number);
    bool ok = false;
    double parsed = locale_.toDouble(number, &ok);
    // The locale reads "NaN" as a number; no record can keep it.
    if (ok && std::isnan(parsed)) {
        if (errorDescription)
            *errorDescription = QStringLiteral("The value \"%1\" is not a number.").arg(trimmed);
        return false;
    }
    // Currency or percent text without its symbol passes only when lenient.
    ok = ok && std::isfinite(parsed) && (hadSymbol || style_ == Style::Decimal || lenient_);
    // Parentheses already mean negative, so "(-5)" is refused rather than read as a double
    // negation.
    if (ok && negative) ok = !number.startsWith(locale_.negativeSign());
    if (!ok) {
        if (errorDescription) *errorDescription = QStringLiteral("Invalid number");
        return false;
    }
    if (negative) parsed = -parsed;
    // Only a typed percent sign divides: "7%" gives 0.07, while a lenient "7" stays 7.
    if (style_ == Style::Percent && hadSymbol) parsed /= 100.0;
    if (!allowsFloats_ && parsed != std::trunc(parsed)) {
        if (errorDescription) *errorDescription = QStringLiteral("Please enter a whole number.");
        return false;
    }
    // Compares the value after sign and percent scaling; the minimum itself is accepted, and the
    // message shows it in this formatter's own style.
    if (minimum_ && parsed < *minimum_) {
        if (errorDescription)
            *errorDescription =
                QStringLiteral("Please enter a number of at least %1.").arg(stringForObjectValue(*minimum_));
        return false;
    }
    if (value) *value = allowsFloats_ ? QVariant(parsed) : QVariant::fromValue(qint64(parsed));
    return true;
}

} // namespace kit
