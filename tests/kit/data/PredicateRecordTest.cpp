/*
 * Runs predicates over real model objects from a Context and compares the results with expected
 * matches, with reading the same object purely by key path, and with QString's own text matching.
 * The gallery model links works and artists, and its Work entity is backed by a class that
 * computes some keys itself. The class has to be registered before a context creates a Work. The
 * text test at the end needs no model and uses plain records.
 */
#include "KeyValueRecord.h"
#include "StudioModel.h"

#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/data/Predicate.h"

#include <gtest/gtest.h>

using kit::AttributedText;
using kit::data::Context;
using kit::data::Object;
using kit::data::Predicate;

namespace {

// A record class answering a stored key itself, as sale lines answer their stored amount.
class Priced : public Object {
public:
    // Names the stored keys each computed answer is read from: amount from price, label from name
    // and price.
    KeyDependencies keyDependencies() const override {
        return {{"amount", {"price"}}, {"label", {"name", "price"}}};
    }
    // The stored values are read through Object::value by its qualified name, which goes past this
    // override. A price of 40 gives an amount of 80 whatever was stored under amount; an absent
    // price converts to 0, so amount is then 0 and not absent. Keys not handled here fall through
    // to the stored value.
    QVariant value(const QString& key) const override {
        if (key == u"amount") return Object::value("price").toLongLong() * 2;
        if (key == u"label") return Object::value("name").toString() + QStringLiteral(" (priced)");
        if (key == u"maker") return Object::value("artist"); // a derived key answering a record
        return Object::value(key);
    }
};

// The flag exists only so that the lambda runs during static initialisation, before the tests do.
// The name must stay equal to the "class" given for Work in kGallery.
const bool pricedRegistered = [] {
    kit::data::ObjectFactory::registerClass("Priced", [] { return new Priced; });
    return true;
}();

// Two entities holding "name" at different places, so that one step meets both.
const char* kGallery = R"({"name": "Gallery", "entities": [
    {"name": "Work", "class": "Priced",
     "attributes": [{"name": "price", "type": "integer"}, {"name": "amount", "type": "integer"},
                    {"name": "name", "type": "string"}, {"name": "notes", "type": "attributedText"},
                    {"name": "extra", "type": "dictionary"}],
     "relationships": [{"name": "artist", "destination": "Artist", "inverse": "works"}]},
    {"name": "Artist", "attributes": [{"name": "name", "type": "string"}],
     "relationships": [{"name": "works", "destination": "Work", "inverse": "artist", "toMany": true}]}]})";

// The same object seen only through valueForKeyPath, as any key-value coding object is read.
class ThroughKeyPaths : public kit::data::KeyValueCoding {
public:
    // Keeps a reference and no copy, so the object must outlive the wrapper. The tests build it as
    // a temporary that lasts just for one evaluate call.
    explicit ThroughKeyPaths(const Object& object)
        : object_(object) {}
    QVariant valueForKeyPath(const QString& keyPath) const override {
        return object_.valueForKeyPath(keyPath);
    }

private:
    const Object& object_;
};

TEST(PredicateOnRecords, AnswersAsReadingEachKeyPath) {
    Context context(data_tests::modelFromJson(kGallery));
    Object* ana = context.insertNewObject("Artist");
    ana->setValue("name", "Ana Kelvin");
    Object* sea = context.insertNewObject("Work");
    sea->setValue("name", "Sea [study] 100%");
    sea->setValue("price", 40);
    sea->setValue("amount", 5); // stored, but the class answers 80
    sea->setValue("notes",
                  QVariant::fromValue(AttributedText::fromHtml("<i>Oil</i> on board", "Oil on board")));
    sea->setValue("extra", QVariantMap{{"frame", "oak"}});
    sea->setToOne("artist", ana);
    // This work has a name and nothing else, so its artist, notes, extra and price are absent in
    // the cases below.
    Object* bare = context.insertNewObject("Work");
    bare->setValue("name", QString::fromUtf8("\"Ólea\""));
    struct Case {
        const char* format;
        QVariantList arguments;
        const char* matching; // of artist, sea and bare ('a', 's', 'b')
    };
    // The characters %, [ and a quote in an argument match as plain text. Amount answers 80 and
    // not the stored 5, because the class's answer wins. Attributed text is searchable only
    // through its string key, so "notes contains" finds nothing. A path that runs into an absent
    // value, an unknown key or a step into plain text reads as nil; that is why "artist.name ==
    // nil" matches both the artist, which has no such key, and the work without an artist.
    const Case cases[] = {
        {"name contains[c] %@", {"SEA"}, "s"},
        {"name contains[c] %@", {"%"}, "s"},
        {"name contains[c] %@", {"["}, "s"},
        {"name contains[c] %@", {"\""}, "b"},
        {"name contains[c] %@", {"a"}, "asb"},
        {"name contains[c] %@", {QString::fromUtf8("ólea")}, "b"},
        {"name contains %@", {"sea"}, ""},
        {"name beginswith[c] %@", {"ana k"}, "a"},
        {"name endswith[c] %@", {"100%"}, "s"},
        {"name contains[cd] %@", {"olea"}, "b"},
        {"artist.name contains[c] %@", {"kelvin"}, "s"},
        {"artist.name == %@", {"Ana Kelvin"}, "s"},
        {"artist.name == nil", {}, "ab"},
        {"artist == %@", {QVariant::fromValue(ana)}, "s"},
        {"artist == nil", {}, "ab"},
        {"maker.name contains[c] %@", {"ana"}, "s"},
        {"notes.string contains[c] %@", {"OIL"}, "s"},
        {"notes.string == nil", {}, "ab"},
        {"notes contains[c] %@", {"oil"}, ""},
        {"extra.frame ==[c] %@", {"OAK"}, "s"},
        {"amount == 80", {}, "s"},
        {"amount == 5", {}, ""},
        {"label endswith %@", {"(priced)"}, "sb"},
        {"works.@count == 1", {}, "a"},
        {"ANY works.name beginswith %@", {"Sea"}, "a"},
        {"price > 10 and not (name contains[c] %@)", {"x"}, "s"},
        {"name.string == nil and nothing == nil", {}, "asb"},
    };
    const std::pair<char, Object*> records[] = {{'a', ana}, {'s', sea}, {'b', bare}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const Predicate predicate = Predicate::parse(c.format, c.arguments);
        // Stops the whole test on a bad format, since an invalid predicate evaluates to false and
        // would quietly satisfy the cases that expect no match.
        ASSERT_TRUE(predicate.isValid());
        // Twice in turn over both entities: what a step found for one must not serve the other.
        for (int round = 0; round < 2; ++round) {
            // The order is Artist, Work, Work, so the first round switches entity once, from
            // Artist to Work. Starting the second round adds the switch back from Work to Artist.
            for (const auto& [letter, record] : records) {
                SCOPED_TRACE(letter);
                // An empty matching string contains no letter, so it means that none of the three
                // records may match.
                const bool expected = QByteArray(c.matching).contains(letter);
                EXPECT_EQ(predicate.evaluate(*record), expected);
                // The same object read only through its key paths must give the same answer as the
                // direct evaluation above.
                EXPECT_EQ(predicate.evaluate(ThroughKeyPaths(*record)), expected);
            }
        }
    }
}

TEST(PredicateOnRecords, SeesChangesAtOnce) {
    Context context(data_tests::modelFromJson(kGallery));
    Object* work = context.insertNewObject("Work");
    Object* artist = context.insertNewObject("Artist");
    // Both predicates are parsed once and reused through all the changes below, so an answer kept
    // from an earlier evaluation would show up as a wrong result.
    const Predicate byArtist = Predicate::parse("artist.name contains[c] %@", {"lee"});
    const Predicate byAmount = Predicate::parse("amount > 100");
    EXPECT_FALSE(byArtist.evaluate(*work));
    work->setToOne("artist", artist);
    // The name changes on the related artist, not on the work being evaluated, so the predicate
    // has to follow the link afresh each time.
    artist->setValue("name", "Bruce Lee");
    EXPECT_TRUE(byArtist.evaluate(*work));
    artist->setValue("name", "Bruce");
    EXPECT_FALSE(byArtist.evaluate(*work));
    // Only price is set, yet the predicate reads amount: 60 doubled is 120, which passes the limit
    // of 100.
    work->setValue("price", 60);
    EXPECT_TRUE(byAmount.evaluate(*work));
}

// Matching in place must agree with QString's own matching, where folding a character that is not
// plain ASCII may make it match (the Kelvin sign and the long s fold to "k" and "s").
TEST(PredicateTextMatching, AgreesWithQString) {
    // Holds both a null and an empty text, and two texts whose special letters match plain ones
    // only when case is ignored: "SE" must be found in the text with the long s, although none of
    // its characters is an ASCII s.
    const QString texts[] = {QString(),
                             QString(""),
                             "Oil on canvas",
                             QString::fromUtf8("Óleo sobre tela"),
                             QString::fromUtf8("Kelvin \u212A"),
                             QString::fromUtf8("cla\u017Fe"),
                             "[x] 50% \"off\"",
                             "ABCabc",
                             "a"};
    // The empty needle checks the boundary rule, and "ABCABCD" is one character longer than the
    // text "ABCabc", so a match must fail without reading past the end.
    const QString needles[] = {
        QString(""), "k",   "K",       "s", "SE", "%", "[", "\"", "oil", "CANVAS", QString::fromUtf8("ÓLEO"),
        "tela",      "abc", "ABCABCD", "a"};
    struct Operator {
        const char* name;
        // Takes plain function pointers, which works because the lambdas below capture nothing.
        bool (*matches)(const QString&, const QString&, Qt::CaseSensitivity);
    };
    const Operator operators[] = {
        {"contains",
         [](const QString& t, const QString& n, Qt::CaseSensitivity cs) { return t.contains(n, cs); }},
        {"beginswith",
         [](const QString& t, const QString& n, Qt::CaseSensitivity cs) { return t.startsWith(n, cs); }},
        {"endswith",
         [](const QString& t, const QString& n, Qt::CaseSensitivity cs) { return t.endsWith(n, cs); }},
    };
    for (const Operator& op : operators) {
        for (const bool ignoringCase : {true, false}) {
            // Filling in %1 and %2 leaves %@ alone, as it is not a numbered marker, so the parser
            // still sees it as a placeholder. This predicate is bound to an absent value, unlike
            // the one bound to each needle below.
            const Predicate predicate = Predicate::parse(
                QStringLiteral("text %1%2 %@").arg(op.name, ignoringCase ? "[c]" : ""), {QVariant()});
            for (const QString& needle : needles) {
                const Predicate bound = Predicate::parse(
                    QStringLiteral("text %1%2 %@").arg(op.name, ignoringCase ? "[c]" : ""), {needle});
                for (const QString& text : texts) {
                    SCOPED_TRACE(QStringLiteral("'%1' %2 '%3' %4")
                                     .arg(text, op.name, needle, ignoringCase ? "[c]" : "")
                                     .toStdString());
                    KeyValueRecord record{{{"text", text}}};
                    // QString supplies the expected answer, so no table of results needs updating
                    // when a text or needle is added.
                    EXPECT_EQ(
                        bound.evaluate(record),
                        op.matches(text, needle, ignoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive));
                    EXPECT_FALSE(predicate.evaluate(record)); // an absent needle matches nothing
                }
            }
        }
    }
}

} // namespace
