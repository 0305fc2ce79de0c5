#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace kit::data {

// Splits a predicate format into tokens. Key paths come out whole ("autor_rel.nombre"); quoted
// texts and numbers come out as values; %@ and %K as placeholders, so an argument is never read
// as part of the format.
class PredicateLexer {
public:
    struct Token {
        enum class Type { Word, Number, Text, Symbol, ValueArgument, KeyArgument, End };
        Type type = Type::End;
        QString text;           // the word or symbol, as written
        QVariant value;         // of a number or text
        qsizetype position = 0; // index of its first character in the format
    };

    // What stopped the lexer: an error code of Predicate and the position it names.
    struct Failure {
        int code = 0;
        qsizetype position = 0;
        QString message;
    };

    explicit PredicateLexer(const QString& format)
        : format_(format) {}
    // The tokens up to and including End; false, with `failure` filled, at the first unreadable one.
    bool tokenize(QList<Token>& tokens, Failure& failure);

private:
    bool readWord(Token& token, Failure& failure);
    bool readNumber(Token& token, Failure& failure);
    bool readText(Token& token, Failure& failure);
    bool readSymbol(Token& token, Failure& failure);
    bool readPlaceholder(Token& token, Failure& failure);

    QChar at(qsizetype i) const { return i < format_.size() ? format_[i] : QChar(); }

    const QString& format_;
    qsizetype pos_ = 0;
};

} // namespace kit::data
