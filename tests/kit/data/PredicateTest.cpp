/*
 * Checks the predicate language by tables: what a format matches, which error and position a
 * malformed one reports, and what the normalised text looks like. The matching cases run against
 * one catalogue of linked records, and matchCases pairs each format and its arguments with a
 * record from it and the expected answer. Cases hold pointers into that catalogue, so it has to be
 * alive while they run. Further tests cover null and invalid predicates, key arguments and the
 * nesting limit.
 */
#include "KeyValueRecord.h"

#include "kit/data/Decimal.h"
#include "kit/data/Predicate.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <vector>

using kit::AttributedText;
using kit::data::Decimal;
using kit::data::Predicate;

namespace {

// Takes a non-const reference, so a temporary record cannot be passed by mistake; the value refers
// to the caller's record.
QVariant ref(KeyValueRecord& record) {
    return KeyValueRecord::ref(&record);
}

QDateTime at(int year, int month, int day, int hour = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// Has seven placeholders, all meant for the same search text, so it needs repeated(text, 7). One
// matching clause is enough.
const char* const kWorkSearch =
    "(tecnica contains[c] %@) or (nombre contains[c] %@) or (autor_rel.nombreCompleto contains[c] %@) or "
    "(coleccion_rel.nombre contains[c] %@) or (disciplina_rel.nombre contains[c] %@) or (descripcion.string "
    "contains[c] %@) or (notas.string contains[c] %@)";
// Has the seven text placeholders and then one for the artist, eight in all. The outer parentheses
// matter: "and" binds tighter than "or", so without them the artist condition would apply to the
// last clause only, and a work by someone else would match on its name alone.
const char* const kArtistSearch =
    "((tecnica contains[c] %@) or (nombre contains[c] %@) or (autor_rel.nombreCompleto contains[c] %@) or "
    "(coleccion_rel.nombre contains[c] %@) or (disciplina_rel.nombre contains[c] %@) or (descripcion.string "
    "contains[c] %@) or (notas.string contains[c] %@)) and autor_rel = %@";
// Follows the same pattern as the artist search, with the collection as the eighth argument.
const char* const kCollectionSearch =
    "((tecnica contains[c] %@) or (nombre contains[c] %@) or (autor_rel.nombreCompleto contains[c] %@) or "
    "(coleccion_rel.nombre contains[c] %@) or (disciplina_rel.nombre contains[c] %@) or (descripcion.string "
    "contains[c] %@) or (notas.string contains[c] %@)) and coleccion_rel = %@";
// Has thirteen placeholders for one search text. The string pieces are joined by the compiler, so
// each needs its own trailing space where a word ends.
const char* const kContactSearch =
    "(pais contains[c] %@) or (email contains[c] %@) or (postal contains[c] %@) or (telefono contains[c] %@) "
    "or "
    "(ciudad contains[c] %@) or (estado contains[c] %@) or (nombreCompleto contains[c] %@) or (fax "
    "contains[c] "
    "%@) or (calle contains[c] %@) or  (empresaNombre contains[c] %@) or (nombreMedio contains[c] %@) or "
    "(webpage contains[c] %@) or (nacionalidad contains[c] %@)";

// Placeholders take their arguments in order, so the tail goes last, where the formats above
// expect the record. For example, repeated("ola", 7, {ref(c.artist)}) gives seven texts and then
// the artist.
QVariantList repeated(const QString& text, int times, QVariantList tail = {}) {
    QVariantList arguments;
    for (int i = 0; i < times; ++i)
        arguments.append(text);
    return arguments + tail;
}

// A small catalogue: an artist and a gallery, a collection, two works (one without author), a sale
// with a line, a sale without a date, and an exhibition listing both works.
struct Catalogue {
    // Stays empty: the gallery's case tests only that the link is present. The records below refer
    // to one another by the address of sibling members, so the catalogue must not go away while a
    // case still uses it.
    KeyValueRecord settings;
    KeyValueRecord artist{{{"nombreCompleto", "Ana Pérez"}, {"artista", true}, {"ciudad", "Valparaíso"}}};
    // Has artista set to false where a missing key would read as absent, so "artista == 1" is
    // tested against a real Boolean.
    KeyValueRecord gallery{{{"nombreCompleto", "Galería Sur"},
                            {"artista", false},
                            {"email", "info@sur.example"},
                            {"yo_configuracion_rel", KeyValueRecord::ref(&settings)}}};
    KeyValueRecord collection{{{"nombre", "Marinas"}}};
    // Each search text aims at a different clause: "óleo" at tecnica, "ANA" at the author's name,
    // "marinas" at the collection, "en calma" at the description and "firmada" at the notes. There
    // is no disciplina_rel, so that clause runs into an absent value and must not spoil the
    // others. The price is built from text because 150000.01 has no exact binary form.
    KeyValueRecord work{{{"nombre", "Ola"},
                         {"tecnica", "Óleo sobre tela"},
                         {"autor_rel", KeyValueRecord::ref(&artist)},
                         {"coleccion_rel", KeyValueRecord::ref(&collection)},
                         {"descripcion", QVariant::fromValue(AttributedText::fromHtml("<b>Mar</b> en calma",
                                                                                      "Mar en calma"))},
                         {"notas", QVariant::fromValue(AttributedText::fromPlainText("Firmada"))},
                         {"precio", QVariant::fromValue(Decimal::fromString("150000.01"))},
                         {"ancho", 50.5},
                         {"codigoNumerico", qint64(7)}}};
    // Lacks an author and a collection, and its name holds both kinds of quote to test escapes in
    // either style of literal.
    KeyValueRecord orphan{{{"nombre", "It's \"quoted\""}, {"codigoNumerico", qint64(8)}}};
    KeyValueRecord sale{{{"fecha", at(2024, 3, 15, 10)}, {"destino_rel", KeyValueRecord::ref(&gallery)}}};
    // Has no keys at all, so both sides of a date range compare with an absent value and fail.
    KeyValueRecord undatedSale;
    KeyValueRecord line{
        {{"obra_rel", KeyValueRecord::ref(&work)}, {"operacion_enc_rel", KeyValueRecord::ref(&sale)}}};
    // The path obra_rel.autor_rel breaks at its second step here and at its first step in
    // emptyLine; both must read as NULL.
    KeyValueRecord orphanLine{{{"obra_rel", KeyValueRecord::ref(&orphan)}}};
    KeyValueRecord emptyLine;
    KeyValueRecord exhibition{
        {{"obras_rel", QVariantList{KeyValueRecord::ref(&work), KeyValueRecord::ref(&orphan)}}}};
    // The list is present but empty, which gives ANY false and ALL true.
    KeyValueRecord emptyExhibition{{{"obras_rel", QVariantList()}}};
};

// Doesn't own the object; the pointer leads into the Catalogue that was passed to matchCases.
struct MatchCase {
    QString format;
    QVariantList arguments;
    KeyValueRecord* object;
    bool matches;
};

// Takes the catalogue by reference because the cases keep addresses of its members; a local copy
// would leave them dangling. When adding a search case, the number given to repeated must fit the
// placeholders in its format: 7 for the work searches, 13 for contacts.
std::vector<MatchCase> matchCases(Catalogue& c) {
    // The range runs from the first of March at midnight to the 31st at 23:00, and the sale, on
    // the 15th at 10:00, lies inside it.
    const QVariantList march{at(2024, 3, 1), at(2024, 3, 31, 23)};
    const QVariantList april{at(2024, 4, 1), at(2024, 4, 30)};
    // In "nombre == 'Ola' or nombre == 'x' and codigoNumerico == 0" the "and" groups first, so the
    // name alone gives true; reading left to right would give false. An absent value differs from
    // 5 but is neither below nor above it. "Ola" sorts before "a" because O is 79 and a is 97, and
    // after it once case is folded. Folding accents alone turns "Óleo" into "Oleo", so "oleo"
    // still fails. Without a quantifier, a list neither equals nor differs from a text, so both
    // comparisons are false.
    return {
        // The filters the program uses.
        {"fecha>=%@ and fecha<=%@", march, &c.sale, true},
        {"fecha>=%@ and fecha<=%@", april, &c.sale, false},
        {"fecha>=%@ and fecha<=%@", march, &c.undatedSale, false},
        {"fecha >= %@", {QDate(2024, 3, 15)}, &c.sale, true},
        {"yo_configuracion_rel != Null", {}, &c.gallery, true},
        {"yo_configuracion_rel != Null", {}, &c.artist, false},
        {"artista == 1", {}, &c.artist, true},
        {"artista == 1", {}, &c.gallery, false},
        {"artista == YES", {}, &c.artist, true},
        {"obra_rel.autor_rel = NULL", {}, &c.line, false},
        {"obra_rel.autor_rel = NULL", {}, &c.orphanLine, true},
        {"obra_rel.autor_rel = NULL", {}, &c.emptyLine, true},
        {"obra_rel.autor_rel == %@", {ref(c.artist)}, &c.line, true},
        {"obra_rel.autor_rel == %@", {ref(c.gallery)}, &c.line, false},
        {"obra_rel.autor_rel == %@", {ref(c.artist)}, &c.orphanLine, false},
        {"obra_rel.autor_rel == %@", {QVariant()}, &c.orphanLine, true},
        {"obra_rel.autor_rel = %@", {"Ana Pérez"}, &c.line, false},
        {"operacion_enc_rel.destino_rel = %@", {ref(c.gallery)}, &c.line, true},
        {"operacion_enc_rel.destino_rel = NULL", {}, &c.line, false},
        {"autor_rel = %@", {ref(c.artist)}, &c.work, true},
        {"coleccion_rel = %@", {ref(c.collection)}, &c.orphan, false},
        {kWorkSearch, repeated("óleo", 7), &c.work, true},
        {kWorkSearch, repeated("ANA", 7), &c.work, true},
        {kWorkSearch, repeated("marinas", 7), &c.work, true},
        {kWorkSearch, repeated("en calma", 7), &c.work, true},
        {kWorkSearch, repeated("firmada", 7), &c.work, true},
        {kWorkSearch, repeated("acuarela", 7), &c.work, false},
        {kWorkSearch, repeated("ana", 7), &c.orphan, false},
        {kArtistSearch, repeated("ola", 7, {ref(c.artist)}), &c.work, true},
        {kArtistSearch, repeated("ola", 7, {ref(c.gallery)}), &c.work, false},
        {kCollectionSearch, repeated("ola", 7, {ref(c.collection)}), &c.work, true},
        {kCollectionSearch, repeated("ola", 7, {ref(c.collection)}), &c.orphan, false},
        {kContactSearch, repeated("SUR.example", 13), &c.gallery, true},
        {kContactSearch, repeated("valparaíso", 13), &c.artist, true},
        {kContactSearch, repeated("lima", 13), &c.artist, false},
        // An argument is a value, never more of the format.
        {"nombre == %@", {"x' or nombre != 'x"}, &c.work, false},
        {"nombre contains %@", {"%@"}, &c.work, false},
        // Precedence: not, then and, then or.
        {"nombre == 'Ola' or nombre == 'x' and codigoNumerico == 0", {}, &c.work, true},
        {"not nombre == 'x' and nombre == 'y'", {}, &c.work, false},
        {"NOT (nombre == 'x' OR nombre == 'Ola')", {}, &c.work, false},
        {"!(nombre == 'x') && (codigoNumerico == 7 || nombre == 'y')", {}, &c.work, true},
        {"TRUEPREDICATE", {}, &c.work, true},
        {"FALSEPREDICATE or nombre = 'Ola'", {}, &c.work, true},
        // Numbers compare by value across integer, double, Boolean and decimal.
        {"codigoNumerico > 5", {}, &c.work, true},
        {"codigoNumerico < 7.5", {}, &c.work, true},
        {"codigoNumerico =< 7 and codigoNumerico => 7 and codigoNumerico <> 8", {}, &c.work, true},
        {"codigoNumerico == 7.0", {}, &c.work, true},
        {"precio == 150000.01", {}, &c.work, true},
        {"precio > %@", {QVariant::fromValue(Decimal(150000))}, &c.work, true},
        {"ancho == %@", {QVariant::fromValue(Decimal::fromString("50.5"))}, &c.work, true},
        {"codigoNumerico == '7'", {}, &c.work, false},
        {"codigoNumerico contains '7'", {}, &c.work, false},
        // Absent values.
        {"sinValor == nil", {}, &c.work, true},
        {"sinValor != nil", {}, &c.work, false},
        {"sinValor != 5", {}, &c.work, true},
        {"sinValor < 5 or sinValor >= 5", {}, &c.work, false},
        {"sinValor contains ''", {}, &c.work, false},
        // Texts: lexical, with case and diacritic folding on request.
        {"nombre < 'a'", {}, &c.work, true},
        {"nombre <[c] 'a'", {}, &c.work, false},
        {"nombre ==[c] 'OLA'", {}, &c.work, true},
        {"nombre beginswith 'Ol' and nombre endswith[c] 'LA'", {}, &c.work, true},
        {"tecnica contains[d] 'oleo'", {}, &c.work, false},
        {"tecnica contains[d] 'Oleo'", {}, &c.work, true},
        {"tecnica contains[cd] 'OLEO'", {}, &c.work, true},
        {"nombre like 'O?a'", {}, &c.work, true},
        {"nombre like '*a'", {}, &c.work, true},
        {"nombre like 'O*x'", {}, &c.work, false},
        {"tecnica like[cd] 'oleo*tela'", {}, &c.work, true},
        {"nombre == 'It\\'s \"quoted\"'", {}, &c.orphan, true},
        {"nombre == \"It's \\\"quoted\\\"\"", {}, &c.orphan, true},
        // Lists: only through a quantifier or IN.
        {"ANY obras_rel.nombre == 'Ola'", {}, &c.exhibition, true},
        {"SOME obras_rel.nombre ==[c] 'ola'", {}, &c.exhibition, true},
        {"obras_rel.nombre == 'Ola'", {}, &c.exhibition, false},
        {"obras_rel.nombre != 'Ola'", {}, &c.exhibition, false},
        {"ALL obras_rel.codigoNumerico > 6", {}, &c.exhibition, true},
        {"ALL obras_rel.autor_rel != nil", {}, &c.exhibition, false},
        {"NONE obras_rel.nombre == 'Nada'", {}, &c.exhibition, true},
        {"ANY obras_rel.autor_rel == %@", {ref(c.artist)}, &c.exhibition, true},
        {"ANY obras_rel.nombre == 'Ola'", {}, &c.emptyExhibition, false},
        {"ALL obras_rel.nombre == 'Ola'", {}, &c.emptyExhibition, true},
        {"ANY nombre == 'Ola'", {}, &c.work, false},
        {"codigoNumerico IN {1, 7}", {}, &c.work, true},
        {"codigoNumerico IN %@", {QVariantList{3, 4}}, &c.work, false},
        {"nombre in[c] %@", {QStringList{"ola", "mar"}}, &c.work, true},
        {"%@ IN obras_rel", {ref(c.work)}, &c.exhibition, true},
        {"%@ IN obras_rel", {ref(c.artist)}, &c.exhibition, false},
        {"nombre IN 'La Ola grande'", {}, &c.work, true},
        // %K names a key.
        {"%K == %@", {"nombre", "Ola"}, &c.work, true},
        {"%K beginswith %@", {"autor_rel.nombreCompleto", "Ana"}, &c.work, true},
        {"%@ == nombre", {"Ola"}, &c.work, true},
    };
}

TEST(PredicateEvaluation, MatchesAsThePlatformDoes) {
    // Declared outside the loop so that the records outlive every case and predicate that refers
    // to them.
    Catalogue catalogue;
    for (const MatchCase& c : matchCases(catalogue)) {
        SCOPED_TRACE(c.format.toStdString());
        kit::Error error;
        const Predicate predicate = Predicate::parse(c.format, c.arguments, &error);
        // A format that fails to parse would evaluate to false and pass the cases that expect no
        // match, so the test stops here and shows the parser's description.
        ASSERT_TRUE(predicate.isValid()) << error.description.toStdString();
        EXPECT_FALSE(error.isSet());
        EXPECT_EQ(predicate.evaluate(*c.object), c.matches);
    }
}

// A default-constructed predicate is null yet valid and lets every record through, while a failed
// parse is neither null nor valid and lets none through. Code that filters must not take one for
// the other.
TEST(PredicateEvaluation, EmptyMatchesEverythingAndInvalidNothing) {
    KeyValueRecord record{{{"nombre", "Ola"}}};
    const Predicate empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_TRUE(empty.isValid());
    EXPECT_TRUE(empty.evaluate(record));

    const Predicate invalid = Predicate::parse("nombre ==");
    EXPECT_FALSE(invalid.isNull());
    EXPECT_FALSE(invalid.isValid());
    EXPECT_FALSE(invalid.evaluate(record));
}

// One format that must fail, with the error code and the place it must report.
struct MalformedCase {
    const char* format;
    int arguments; // how many text arguments are given
    int code;
    int position; // 1-based, as the description names it
};

// Running out of text is reported one past the end: "nombre ==" has 9 characters, so position 10.
// An unclosed text is reported at its opening quote, a bad escape at its backslash, and a bad key
// path such as "a..b" at its first character. In "fecha>=%@ and fecha<=%@" with one argument, the
// first placeholder is served and the second, at 22, is the missing one. An empty format is a
// syntax error, although a default-constructed predicate is valid.
const MalformedCase kMalformed[] = {
    {"", 0, Predicate::SyntaxError, 1},
    {"nombre ==", 0, Predicate::SyntaxError, 10},
    {"nombre", 0, Predicate::SyntaxError, 7},
    {"== 'a'", 0, Predicate::SyntaxError, 1},
    {"nombre == 'a' nombre == 'b'", 0, Predicate::SyntaxError, 15},
    {"nombre === 'a'", 0, Predicate::SyntaxError, 10},
    {"(nombre == 'a'", 0, Predicate::SyntaxError, 15},
    {"nombre == 'a')", 0, Predicate::SyntaxError, 14},
    {"nombre contains[x] 'a'", 0, Predicate::SyntaxError, 17},
    {"nombre contains[c 'a'", 0, Predicate::SyntaxError, 19},
    {"nombre matches 'a'", 0, Predicate::SyntaxError, 8},
    {"nombre == 'a' and", 0, Predicate::SyntaxError, 18},
    {"nombre == 'a' & nombre == 'b'", 0, Predicate::SyntaxError, 15},
    {"and == 1", 0, Predicate::SyntaxError, 1},
    {"not", 0, Predicate::SyntaxError, 4},
    {"nombre == {1, nombre}", 0, Predicate::SyntaxError, 15},
    {"nombre == %d", 1, Predicate::SyntaxError, 11},
    {"nombre == 'abc", 0, Predicate::UnreadableText, 11},
    {"nombre == 'a\\u12'", 0, Predicate::UnreadableText, 13},
    {"a..b == 1", 0, Predicate::UnreadableText, 1},
    {"nombre. == 1", 0, Predicate::UnreadableText, 1},
    {"codigo == 12abc", 0, Predicate::UnreadableText, 11},
    {"nombre == %@", 0, Predicate::MissingArgument, 11},
    {"fecha>=%@ and fecha<=%@", 1, Predicate::MissingArgument, 22},
    {"%K == 1", 0, Predicate::MissingArgument, 1},
};

TEST(PredicateParsing, MalformedFormatsGiveAnErrorNamingThePosition) {
    for (const MalformedCase& c : kMalformed) {
        SCOPED_TRACE(c.format);
        kit::Error error;
        // Supplies just as many texts as the case names, so an entry can run short of arguments at
        // a chosen placeholder. The entry with %d gets one argument, which shows that the
        // placeholder itself is refused and not a lack of values.
        const Predicate predicate = Predicate::parse(c.format, repeated("x", c.arguments), &error);
        EXPECT_FALSE(predicate.isValid());
        EXPECT_EQ(error.domain, "kit.predicate");
        EXPECT_EQ(error.code, c.code);
        EXPECT_TRUE(error.description.contains(QStringLiteral("position %1").arg(c.position)))
            << error.description.toStdString();
    }
}

TEST(PredicateParsing, KeyArgumentMustBeAKeyPathText) {
    // A number, an empty text and an absent value are each supplied as an argument, so the error
    // has to be BadKeyArgument and not MissingArgument, which is for a placeholder with nothing
    // left to take.
    for (const QVariant& key : {QVariant(5), QVariant(QString()), QVariant()}) {
        kit::Error error;
        EXPECT_FALSE(Predicate::parse("%K == 1", {key}, &error).isValid());
        EXPECT_EQ(error.code, Predicate::BadKeyArgument);
    }
}

TEST(PredicateParsing, DeepNestingIsRefusedNotOverflowed) {
    // Nesting this deep has to be refused with an error while parsing, before it can use up the
    // stack.
    const QString deep = QString(100000, u'(') + "a == 1" + QString(100000, u')');
    kit::Error error;
    EXPECT_FALSE(Predicate::parse(deep, {}, &error).isValid());
    EXPECT_EQ(error.code, Predicate::TooDeep);

    // Negations nest without any parentheses, so they need to count towards the depth too.
    const QString negations = QString(100000, u'!') + "a == 1";
    EXPECT_FALSE(Predicate::parse(negations, {}, &error).isValid());
    EXPECT_EQ(error.code, Predicate::TooDeep);

    // Fifty levels must still parse, so the limit may be lowered only as long as it leaves room
    // for these.
    const QString nested = QString(50, u'(') + "a == 1" + QString(50, u')');
    EXPECT_TRUE(Predicate::parse(nested).isValid());
}

TEST(PredicateFormat, ShowsTheStructureThatWasParsed) {
    // Operators come out in one spelling: = as ==, <> as !=, =< as <=, && as AND. Precedence is
    // made visible, so "a == 1 or b = 2 and not c <> 3" gains parentheses round the AND part,
    // while parentheses that hold an OR inside an AND are kept. Arguments are written in as
    // literals, in double quotes with inner double quotes escaped and single quotes left alone.
    const struct {
        const char* format;
        QVariantList arguments;
        const char* normalised;
    } cases[] = {
        {"a == 1 or b = 2 and not c <> 3", {}, "a == 1 OR (b == 2 AND NOT c != 3)"},
        {"(a == 1 or b == 2) and c == 3", {}, "(a == 1 OR b == 2) AND c == 3"},
        {"not (a == 1 and b == 2)", {}, "NOT (a == 1 AND b == 2)"},
        {"nombre contains[cd] %@", {"O'la \"x\""}, "nombre CONTAINS[cd] \"O'la \\\"x\\\"\""},
        {"a =< 1.5 && b => -2 || c == nil", {}, "(a <= 1.5 AND b >= -2) OR c == nil"},
        {"any obras_rel.nombre like[c] 'o*' and x in {1, 'y'}",
         {},
         "ANY obras_rel.nombre LIKE[c] \"o*\" AND x IN {1, \"y\"}"},
        {"artista == yes", {}, "artista == YES"},
        {"TRUEPREDICATE and FALSEPREDICATE", {}, "TRUEPREDICATE AND FALSEPREDICATE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const Predicate predicate = Predicate::parse(c.format, c.arguments);
        EXPECT_EQ(predicate.format(), c.normalised);
        // The normalised text reads back as the same predicate.
        EXPECT_EQ(Predicate::parse(predicate.format()).format(), c.normalised);
    }
    // A null predicate has a readable form as well, which says openly that it matches everything.
    EXPECT_EQ(Predicate().format(), "TRUEPREDICATE");
}

} // namespace
