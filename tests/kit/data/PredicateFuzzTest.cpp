/*
 * Throws random and damaged format texts at the predicate parser and checks the outcome, not any
 * particular answer. One test builds texts from scratch, the other edits formats that start out
 * well formed; both hand each text to expectSoundOutcome, which adds random arguments, parses, and
 * evaluates against a small record. A single generator is passed by reference through all the
 * helpers, so each draw shifts every later case. The seeds are fixed, so a failing case comes up
 * again on the next run.
 */
#include "KeyValueRecord.h"

#include "kit/data/Predicate.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <random>

using kit::data::Predicate;

namespace {

const char* const kValidFormats[] = {
    "fecha>=%@ and fecha<=%@",
    "yo_configuracion_rel != Null",
    "artista == 1",
    "obra_rel.autor_rel = NULL",
    "obra_rel.autor_rel == %@",
    "((tecnica contains[c] %@) or (nombre contains[c] %@) or (autor_rel.nombreCompleto contains[c] %@)) and "
    "autor_rel = %@",
    "not (a <= 1.5e3 && b => -2) || c in {1, 'x', \"y\\n\"} and any obras_rel.nombre like[cd] 'o*?'",
    "%K beginswith %@ or TRUEPREDICATE or FALSEPREDICATE",
};

// Characters that make up formats, weighted towards the ones that mean something to the parser.
const QString kAlphabet = QStringLiteral("()[]{}=!<>&|%@K,.'\"\\ -+e0123456789cdanorANYLIKEinNULLxé\t\n");

// The default branch gives an absent value, and the text in case 0 looks like format syntax on
// purpose. Case 3 hands out a bare pointer, so the record must outlive the predicate.
QVariant randomArgument(std::mt19937& random, KeyValueRecord& record) {
    switch (random() % 7) {
    case 0:
        return QStringLiteral("x' or 1 == 1");
    case 1:
        return qint64(random() % 100);
    case 2:
        return 0.5;
    case 3:
        return QVariant::fromValue(&record);
    case 4:
        return QVariantList{1, QStringLiteral("a"), QVariant()};
    case 5:
        return QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    default:
        return QVariant();
    }
}

// Applies one to four edits, each an insertion, a removal or a replacement. Removals can empty the
// text, so the position falls back to 0 there instead of taking a remainder by zero, and only
// insertion still acts.
QString mutated(QString text, std::mt19937& random) {
    const int edits = 1 + int(random() % 4);
    for (int i = 0; i < edits; ++i) {
        const qsizetype at = text.isEmpty() ? 0 : qsizetype(random() % text.size());
        const QChar c = kAlphabet[qsizetype(random() % kAlphabet.size())];
        switch (random() % 3) {
        case 0:
            text.insert(at, c);
            break;
        case 1:
            if (!text.isEmpty()) text.remove(at, 1);
            break;
        default:
            if (!text.isEmpty()) text[at] = c;
            break;
        }
    }
    return text;
}

// Gives 0 to 39 characters. About one in four is any code unit below 0xD800, which keeps
// surrogates out; the rest come from the parser's own alphabet.
QString randomText(std::mt19937& random) {
    QString text;
    const int length = int(random() % 40);
    for (int i = 0; i < length; ++i)
        text += random() % 4 == 0 ? QChar(char16_t(random() % 0xD800))
                                  : kAlphabet[qsizetype(random() % kAlphabet.size())];
    return text;
}

// Whatever the text, parsing ends in a valid predicate that evaluates, or an invalid one with an error.
void expectSoundOutcome(const QString& format, std::mt19937& random) {
    KeyValueRecord related{{{"nombre", "b"}}};
    KeyValueRecord record{{{"nombre", "Ola"},
                           {"a", 1},
                           {"fecha", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
                           {"autor_rel", KeyValueRecord::ref(&related)},
                           {"obras_rel", QVariantList{KeyValueRecord::ref(&related)}}}};
    QVariantList arguments;
    // Zero to eight arguments, drawn without looking at the format, so placeholders may find too
    // few, too many or unsuitable ones.
    const int count = int(random() % 9);
    for (int i = 0; i < count; ++i)
        arguments.append(randomArgument(random, related));
    kit::Error error;
    const Predicate predicate = Predicate::parse(format, arguments, &error);
    if (predicate.isValid()) {
        EXPECT_FALSE(error.isSet());
        predicate.evaluate(record);
        // The normalised text carries its arguments written out, so it is parsed again with none.
        // Its result is not compared; this only exercises the second parse and evaluation.
        Predicate::parse(predicate.format()).evaluate(record);
    } else {
        EXPECT_EQ(error.domain, "kit.predicate") << format.toStdString();
        EXPECT_FALSE(error.description.isEmpty());
        EXPECT_FALSE(predicate.evaluate(record));
    }
}

TEST(PredicateFuzz, RandomTextNeverCrashes) {
    std::mt19937 random(20240315);
    for (int i = 0; i < 3000; ++i)
        expectSoundOutcome(randomText(random), random);
}

TEST(PredicateFuzz, MutatedFormatsNeverCrash) {
    std::mt19937 random(7);
    for (int i = 0; i < 4000; ++i) {
        const QString format = QString::fromUtf8(kValidFormats[random() % std::size(kValidFormats)]);
        expectSoundOutcome(mutated(format, random), random);
    }
}

} // namespace
