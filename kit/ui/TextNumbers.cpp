/*
 * Reads numbers from the start of a text by moving an index over blanks, sign and digits, each
 * helper returning the position where it stopped. The decimal reader marks out the longest valid
 * prefix and converts it in the C locale, so the user's decimal comma plays no part; the integer
 * reader adds up its digits itself.
 */
#include "kit/ui/TextNumbers.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace kit::ui {

namespace {

int skipBlanks(const QString& text) {
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// Accepts an index at the end of the text, so callers need no check of their own. Only ASCII
// digits count.
bool isDigit(const QString& text, int i) {
    return i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9';
}

int skipDigits(const QString& text, int i) {
    while (isDigit(text, i))
        ++i;
    return i;
}

int skipSign(const QString& text, int i) {
    return i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-') ? i + 1 : i;
}

} // namespace

std::optional<double> leadingNumber(const QString& text) {
    const int start = skipBlanks(text);
    int i = skipSign(text, start);
    const int integerStart = i;
    i = skipDigits(text, i);
    bool digits = i > integerStart;
    if (i < text.size() && text.at(i) == u'.') {
        const int fractionStart = i + 1;
        const int fractionEnd = skipDigits(text, fractionStart);
        // Digits on either side of the point are enough: "5." and ".5" are numbers, "." alone is
        // not.
        if (fractionEnd > fractionStart || digits) i = fractionEnd;
        digits = digits || fractionEnd > fractionStart;
    }
    if (!digits) return std::nullopt;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        const int exponentDigits = skipSign(text, i + 1);
        // "2e+3" is taken whole, while for "2e+" the index stays before the e and the result is 2.
        if (isDigit(text, exponentDigits)) i = skipDigits(text, exponentDigits);
    }
    bool ok = false;
    const QString number = text.mid(start, i - start);
    const double value = QLocale::c().toDouble(number, &ok);
    if (ok) return value;
    // The C locale refuses what overflows; the platform answers the infinity of its sign.
    return number.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::infinity();
}

float floatValue(const QString& text) {
    const std::optional<double> value = leadingNumber(text);
    return value ? float(*value) : 0.0f;
}

int intValue(const QString& text) {
    const int start = skipBlanks(text);
    const int digitsStart = skipSign(text, start);
    const int end = skipDigits(text, digitsStart);
    if (end == digitsStart) return 0;
    const bool negative = text.at(start) == u'-';
    long long value = 0;
    for (int i = digitsStart; i < end; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // Stops before long digit runs can overflow the sum. The limit is 2147483648, the
        // magnitude of INT_MIN, so that value is still read exactly when negative; "99999999999"
        // stops at 9999999999 and is clamped to INT_MAX.
        if (value > 1LL + INT_MAX) break;
    }
    if (negative) value = -value;
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace kit::ui
