/*
 * Turns a predicate format into a flat token list in one left-to-right pass. tokenize() skips
 * white space, picks a reader from the next character or two, and that reader fills the token and
 * moves pos_ past what it took. A reader that cannot go on fills the failure and returns false,
 * which ends the pass with the earlier tokens still in the list. pos_ is never rewound, so a lexer
 * serves one tokenize() call, and the format string must outlive it because only a reference is
 * held.
 */
#include "kit/data/PredicateLexer.h"

#include "kit/data/Predicate.h"

#include <algorithm>
#include <array>

namespace kit::data {

namespace {

bool startsWord(QChar c) {
    return c.isLetter() || c == u'_' || c == u'@';
}
bool continuesWord(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'.';
}
// ASCII digits only, unlike QChar's own test, which also accepts the digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Longest first, so "<=" is never read as "<" then "=".
const std::array<const char*, 20> kSymbols = {"==", "=<", "=>", "!=", "<>", "<=", ">=", "&&", "||", "=",
                                              "!",  "<",  ">",  "(",  ")",  "{",  "}",  ",",  "[",  "]"};

} // namespace

bool PredicateLexer::tokenize(QList<Token>& tokens, Failure& failure) {
    tokens.clear();
    while (true) {
        while (pos_ < format_.size() && format_[pos_].isSpace())
            ++pos_;
        Token token;
        token.position = pos_;
        if (pos_ >= format_.size()) {
            // A fresh token has type End, so this closes the list with its position at the
            // format's length.
            tokens.append(token);
            return true;
        }
        const QChar c = format_[pos_];
        // A minus counts only as the sign of a number: "a -1" gives the word a and the number -1,
        // while a lone "-" falls through to readSymbol() and fails.
        const bool negativeNumber =
            c == u'-' && (isDigit(at(pos_ + 1)) || (at(pos_ + 1) == u'.' && isDigit(at(pos_ + 2))));
        bool read = false;
        if (startsWord(c))
            read = readWord(token, failure);
        else if (isDigit(c) || (c == u'.' && isDigit(at(pos_ + 1))) || negativeNumber)
            read = readNumber(token, failure);
        else if (c == u'"' || c == u'\'')
            read = readText(token, failure);
        else if (c == u'%')
            read = readPlaceholder(token, failure);
        else
            read = readSymbol(token, failure);
        if (!read) return false;
        tokens.append(token);
    }
}

bool PredicateLexer::readWord(Token& token, Failure& failure) {
    const qsizetype start = pos_;
    while (pos_ < format_.size() && continuesWord(format_[pos_]))
        ++pos_;
    token.type = Token::Type::Word;
    token.text = format_.mid(start, pos_ - start);
    // An empty piece means a leading, doubled or trailing dot, as in "a..b" or "a.".
    if (token.text.split(u'.').contains(QString())) {
        failure = Failure{Predicate::UnreadableText, start,
                          QStringLiteral("malformed key path \"%1\"").arg(token.text)};
        return false;
    }
    return true;
}

bool PredicateLexer::readNumber(Token& token, Failure& failure) {
    const qsizetype start = pos_;
    bool integral = true;
    if (at(pos_) == u'-') ++pos_;
    while (isDigit(at(pos_)))
        ++pos_;
    if (at(pos_) == u'.') {
        integral = false;
        ++pos_;
        while (isDigit(at(pos_)))
            ++pos_;
    }
    if (at(pos_) == u'e' || at(pos_) == u'E') {
        // Looks ahead without moving pos_, so an "e" with no digits after it is left in place and
        // the check below rejects "2e+" as malformed.
        qsizetype exponent = pos_ + 1;
        if (at(exponent) == u'+' || at(exponent) == u'-') ++exponent;
        if (isDigit(at(exponent))) {
            integral = false;
            pos_ = exponent;
            while (isDigit(at(pos_)))
                ++pos_;
        }
    }
    const QString text = format_.mid(start, pos_ - start);
    // Without this, "12abc" would split into a number and a word; it also stops "1.2.3" at its
    // second dot.
    if (continuesWord(at(pos_))) {
        failure = Failure{Predicate::UnreadableText, start,
                          QStringLiteral("malformed number \"%1\"").arg(text + at(pos_))};
        return false;
    }
    token.type = Token::Type::Number;
    token.text = text;
    bool fits = false;
    const qint64 integer = integral ? text.toLongLong(&fits) : 0;
    // Integers beyond 64 bits, such as 9223372036854775808, become doubles and may lose precision.
    token.value = fits ? QVariant(integer) : QVariant(text.toDouble());
    return true;
}

bool PredicateLexer::readText(Token& token, Failure& failure) {
    const qsizetype start = pos_;
    const QChar quote = format_[pos_++];
    QString text;
    while (pos_ < format_.size() && format_[pos_] != quote) {
        QChar c = format_[pos_++];
        if (c == u'\\' && pos_ < format_.size()) {
            c = format_[pos_++];
            if (c == u'n') {
                c = u'\n';
            } else if (c == u't') {
                c = u'\t';
            } else if (c == u'r') {
                c = u'\r';
            } else if (c == u'u') {
                const QString hex = format_.mid(pos_, 4);
                // mid() returns fewer than four characters near the end of the format, and
                // toUInt() alone would let through forms such as "+123".
                if (hex.size() != 4 || !std::all_of(hex.begin(), hex.end(), isHexDigit)) {
                    failure =
                        Failure{Predicate::UnreadableText, pos_ - 2, QStringLiteral("malformed \\u escape")};
                    return false;
                }
                pos_ += 4;
                c = QChar(char16_t(hex.toUInt(nullptr, 16)));
            }
        }
        text += c;
    }
    if (pos_ >= format_.size()) {
        failure = Failure{Predicate::UnreadableText, start, QStringLiteral("unterminated quoted text")};
        return false;
    }
    ++pos_;
    token.type = Token::Type::Text;
    token.value = text;
    // Keeps the quotes and escapes as written, while value holds the decoded text.
    token.text = format_.mid(start, pos_ - start);
    return true;
}

bool PredicateLexer::readSymbol(Token& token, Failure& failure) {
    const QStringView rest = QStringView(format_).mid(pos_);
    // The first match wins, so a new symbol must stand before any shorter one that it begins with.
    for (const char* symbol : kSymbols) {
        const QLatin1String text(symbol);
        if (rest.startsWith(text)) {
            token.type = Token::Type::Symbol;
            token.text = text;
            pos_ += text.size();
            return true;
        }
    }
    failure = Failure{Predicate::SyntaxError, pos_, QStringLiteral("unexpected \"%1\"").arg(format_[pos_])};
    return false;
}

bool PredicateLexer::readPlaceholder(Token& token, Failure& failure) {
    // at() gives a null character past the end, so a trailing "%" is reported as unsupported.
    const QChar kind = at(pos_ + 1);
    if (kind != u'@' && kind != u'K') {
        failure = Failure{Predicate::SyntaxError, pos_,
                          QStringLiteral("unsupported placeholder \"%1\"").arg(format_.mid(pos_, 2))};
        return false;
    }
    token.type = kind == u'@' ? Token::Type::ValueArgument : Token::Type::KeyArgument;
    token.text = format_.mid(pos_, 2);
    pos_ += 2;
    return true;
}

} // namespace kit::data
