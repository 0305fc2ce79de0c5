/*
 * Exercises records through a context: conversion of written values, key paths with aggregates,
 * change notifications, and upkeep of both ends of a relationship. A small People model, whose
 * Person uses the Watched class, serves where derived or in-memory keys matter; the studio model
 * serves for relationships. Recorders connected to valueChanged show which keys were announced and
 * in what order, and refusals are recognised by the single line they print to standard output.
 */
#include "StudioModel.h"

#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/data/Decimal.h"
#include "kit/undo/UndoManager.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>

using kit::AttributedText;
using kit::data::Context;
using kit::data::Decimal;
using kit::data::Object;
using kit::data::ObjectList;

namespace {

// A record class with derived keys and an in-memory key, as the program's record classes have.
class Watched : public Object {
public:
    // The entries form a chain: first leads to full, then label, then badge. Badge also follows
    // the in-memory key refresh.
    KeyDependencies keyDependencies() const override {
        return {{"full", {"first", "last"}}, {"label", {"full", "age"}}, {"badge", {"label", "refresh"}}};
    }
    // The key is absent from the JSON model; naming it here is what lets it be written and read at
    // all.
    QStringList transientKeys() const override { return {"refresh"}; }
    // Computes full on each read and leaves every other key to the base class. The stored parts
    // are read with Object::value, and an absent part counts as empty text, so the space between
    // them stays.
    QVariant value(const QString& key) const override {
        if (key == u"full")
            return Object::value("first").toString() + u' ' + Object::value("last").toString();
        return Object::value(key);
    }
};

// Runs before main, so the factory knows the name by the time a context reads "class": "Watched".
const bool watchedRegistered = [] {
    kit::data::ObjectFactory::registerClass("Watched", [] { return new Watched; });
    return true;
}();

// Person has an attribute of each type the conversion test writes, plus a to-one and a
// many-to-many relationship. Team and Club name no class.
const char* kPeople = R"({"name": "People", "entities": [
    {"name": "Person", "class": "Watched",
     "attributes": [{"name": "first", "type": "string"}, {"name": "last", "type": "string"},
                    {"name": "age", "type": "integer"}, {"name": "height", "type": "double"},
                    {"name": "member", "type": "boolean"}, {"name": "born", "type": "date"},
                    {"name": "rate", "type": "decimal"}, {"name": "photo", "type": "binary"},
                    {"name": "bio", "type": "attributedText"}, {"name": "settings", "type": "dictionary"}],
     "relationships": [{"name": "team", "destination": "Team", "inverse": "people"},
                       {"name": "clubs", "destination": "Club", "inverse": "members", "toMany": true}]},
    {"name": "Team", "attributes": [{"name": "name", "type": "string"}],
     "relationships": [{"name": "people", "destination": "Person", "inverse": "team", "toMany": true}]},
    {"name": "Club", "attributes": [{"name": "name", "type": "string"}],
     "relationships": [{"name": "members", "destination": "Person", "inverse": "clubs", "toMany": true}]}]})";

// The keys an object announces, in order.
struct KeyRecorder {
    // The lambda holds this, so the recorder has to stay in place while the object can still
    // announce keys.
    explicit KeyRecorder(Object* object) {
        QObject::connect(object, &Object::valueChanged, [this](const QString& key) { keys << key; });
    }
    // Hands over the keys and leaves the list empty, so the next check sees only what came after.
    QStringList take() { return std::exchange(keys, {}); }
    QStringList keys;
};

// Returns what the action printed to standard output. GoogleTest allows one such capture at a
// time, so calls must not be nested.
QString captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return QString::fromStdString(testing::internal::GetCapturedStdout());
}

TEST(ObjectValues, ConvertCleanlyOrAreRefused) {
    Context context(data_tests::modelFromJson(kPeople));
    Object* person = context.insertNewObject("Person");
    const QDateTime noon(QDate(2024, 3, 1), QTime(12, 0));
    struct Case {
        const char* key;
        QVariant given;
        QVariant stored; // invalid: refused
    };
    // Numbers convert only when nothing is lost: 3.0 becomes the integer 3, but 3.5 is refused.
    // Text is never read as a number, a boolean or a date, so "3" for age is refused too. A date
    // alone becomes the start of that day, and a plain string is accepted as attributed text.
    const Case cases[] = {
        {"age", 3, QVariant::fromValue(qint64(3))},
        {"age", 3.0, QVariant::fromValue(qint64(3))},
        {"age", true, QVariant::fromValue(qint64(1))},
        {"age", 3.5, {}},
        {"age", "3", {}},
        {"height", 2, 2.0},
        {"height", QVariant::fromValue(Decimal::fromString("1.25")), 1.25},
        {"height", std::nan(""), {}},
        {"height", "2", {}},
        {"member", 1, true},
        {"member", 0.0, false},
        {"member", "yes", {}},
        {"rate", 0.21, QVariant::fromValue(Decimal::fromString("0.21"))},
        {"rate", 4, QVariant::fromValue(Decimal(4))},
        {"rate", "0.21", {}},
        {"born", noon, noon},
        {"born", QDate(2024, 3, 1), QDate(2024, 3, 1).startOfDay()},
        {"born", "2024-03-01", {}},
        {"first", "Ana", "Ana"},
        {"first", 5, {}},
        {"photo", QByteArray("\0\1", 2), QByteArray("\0\1", 2)},
        {"photo", "bytes", {}},
        {"bio", "plain", QVariant::fromValue(AttributedText::fromPlainText("plain"))},
        {"settings", QVariantHash{{"brillo", 0.5}}, QVariantMap{{"brillo", 0.5}}},
        {"settings", 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " <- " + c.given.toString().toStdString());
        // Clears the key first. Otherwise a refused value would leave the previous case's value
        // behind, and the check for an absent one would fail.
        person->setValue(c.key, QVariant());
        const QString output = captured([&] { person->setValue(c.key, c.given); });
        const QVariant stored = person->value(c.key);
        if (c.stored.isValid()) {
            // Compared separately because QVariant's == converts between numeric types: an int 3
            // would equal the qint64 3 expected here.
            EXPECT_EQ(stored.metaType(), c.stored.metaType());
            EXPECT_EQ(stored, c.stored);
            EXPECT_TRUE(output.isEmpty());
        } else {
            EXPECT_FALSE(stored.isValid());
            // A refusal prints exactly one line and leaves the key absent.
            EXPECT_EQ(output.count(u'\n'), 1) << qPrintable(output);
        }
    }
}

TEST(ObjectValues, UnknownKeysAnswerNothingAndChangeNothing) {
    Context context(data_tests::studioModel());
    Object* artwork = context.insertNewObject("Obras");
    KeyRecorder recorder(artwork);
    EXPECT_FALSE(artwork->value("titulo").isValid());
    const QString output = captured([&] { artwork->setValue("titulo", "Sunset"); });
    EXPECT_EQ(output.count(u'\n'), 1);
    EXPECT_TRUE(output.contains("titulo"));
    EXPECT_FALSE(artwork->value("titulo").isValid());
    EXPECT_TRUE(recorder.keys.isEmpty());
    // The artwork has no author, so the path ends at an empty relationship and answers an invalid
    // value instead of failing. The next path tries to go on from a plain attribute and ends the
    // same way.
    EXPECT_FALSE(artwork->valueForKeyPath("autor_rel.nombre").isValid());
    EXPECT_FALSE(artwork->valueForKeyPath("nombre.nada").isValid());
}

TEST(ObjectKeyPaths, ReachThroughRelationshipsAndAggregate) {
    Context context(data_tests::studioModel());
    Object* buyer = context.insertNewObject("Contactos");
    buyer->setValue("nombre", "Ana");
    buyer->setValue("notas", QVariant::fromValue(AttributedText::fromHtml("<b>Pays late</b>", "Pays late")));
    buyer->setValue("fotoFiltroDiccionario", QVariantMap{{"exposicion", 0.75}});
    Object* sale = context.insertNewObject("Operacion_enc");
    sale->setToOne("destino_rel", buyer);
    // The third line has no price. It counts in @count but not in the other aggregates: the sum is
    // 10 + 20.5 = 30.5 and the average 30.5 / 2 = 15.25, not 30.5 / 3.
    for (const QVariant& price : {QVariant(10.0), QVariant(20.5), QVariant()}) {
        Object* line = context.insertNewObject("Operacion_det");
        line->setValue("precio", price);
        line->setToOne("operacion_enc_rel", sale);
    }
    for (const char* rate : {"0.21", "0.1"}) {
        Object* tax = context.insertNewObject("Impuestos");
        tax->setValue("tasa", QVariant::fromValue(Decimal::fromString(rate)));
        sale->addToMany("impuestos_rel", tax);
    }

    EXPECT_EQ(sale->valueForKeyPath("destino_rel.nombre"), "Ana");
    EXPECT_EQ(sale->valueForKeyPath("destino_rel.notas.string"), "Pays late");
    EXPECT_EQ(sale->valueForKeyPath("destino_rel.fotoFiltroDiccionario.exposicion"), 0.75);
    EXPECT_EQ(sale->valueForKeyPath("operacion_det_rel.@count"), QVariant::fromValue(qint64(3)));
    EXPECT_EQ(sale->valueForKeyPath("operacion_det_rel.@sum.precio"), 30.5);
    EXPECT_EQ(sale->valueForKeyPath("operacion_det_rel.@max.precio"), 20.5);
    EXPECT_EQ(sale->valueForKeyPath("operacion_det_rel.@min.precio"), 10.0);
    EXPECT_EQ(sale->valueForKeyPath("operacion_det_rel.@avg.precio"), 15.25);
    QVariantList prices = sale->valueForKeyPath("operacion_det_rel.precio").toList();
    // The test relies on no order among related objects, so the prices are sorted first. The
    // absent price leaves no entry, hence two values from three lines.
    std::sort(prices.begin(), prices.end(), [](auto& a, auto& b) { return a.toDouble() < b.toDouble(); });
    EXPECT_EQ(prices, (QVariantList{10.0, 20.5}));
    // Decimals sum exactly, as decimals.
    const QVariant rates = sale->valueForKeyPath("impuestos_rel.@sum.tasa");
    // The type is asserted first, because a sum made in doubles would have lost the exactness
    // being tested.
    ASSERT_EQ(rates.metaType(), QMetaType::fromType<Decimal>());
    EXPECT_EQ(rates.value<Decimal>(), Decimal::fromString("0.31"));
    // The path crosses two to-many relationships without flattening them: the buyer has one sale,
    // so the count is 1 although that sale has three lines.
    EXPECT_EQ(buyer->valueForKeyPath("operacion_enc_destino_rel.operacion_det_rel.@count"),
              QVariant::fromValue(qint64(1)));
    // Nothing to add up: a sum of nothing is 0, an average of nothing is absent.
    EXPECT_EQ(sale->valueForKeyPath("pagos_rel.@sum.importe"), 0.0);
    EXPECT_FALSE(sale->valueForKeyPath("pagos_rel.@avg.importe").isValid());
    EXPECT_FALSE(sale->valueForKeyPath("pagos_rel.@max.importe").isValid());

    // The write goes to the object reached by all but the last key, here the buyer and not the
    // sale.
    sale->setValueForKeyPath("destino_rel.nombre", "Eva");
    EXPECT_EQ(buyer->value("nombre"), "Eva");
}

TEST(ObjectNotifications, AnnounceEachDependentKeyOncePerChange) {
    Context context(data_tests::modelFromJson(kPeople));
    Object* person = context.insertNewObject("Person");
    // Shows that the context built the class named in the model, not a plain Object.
    EXPECT_NE(dynamic_cast<Watched*>(person), nullptr);
    // Only the direct dependencies are listed; first and last, which label follows through full,
    // are not.
    EXPECT_EQ(person->keyPathsForValuesAffectingValueForKey("label"), (QStringList{"full", "age"}));
    KeyRecorder recorder(person);

    person->setValue("first", "Ana");
    // The written key comes first, then the derived ones outward along the chain.
    EXPECT_EQ(recorder.take(), (QStringList{"first", "full", "label", "badge"}));
    person->setValue("age", 30);
    EXPECT_EQ(recorder.take(), (QStringList{"age", "label", "badge"}));
    EXPECT_EQ(person->value("full"), "Ana ");

    // The same value again changes nothing and registers nothing.
    context.undoManager()->closeEventGroup();
    // Drops what the insertion and the writes above registered, so that canUndo() below speaks
    // only of the repeated writes. The open group is closed before this, and again before the
    // check, so that nothing is still pending in it.
    context.undoManager()->removeAllActions();
    person->setValue("first", "Ana");
    // The 30 written earlier as an int was stored as a qint64, so this is an equal value.
    person->setValue("age", qint64(30));
    EXPECT_TRUE(recorder.take().isEmpty());
    context.undoManager()->closeEventGroup();
    EXPECT_FALSE(context.undoManager()->canUndo());
}

TEST(ObjectNotifications, TransientKeysAreObservedButNeitherSavedNorUndone) {
    Context context(data_tests::modelFromJson(kPeople));
    Object* person = context.insertNewObject("Person");
    context.undoManager()->closeEventGroup();
    context.undoManager()->removeAllActions();
    // The inserted person is not saved yet, so the context may already report changes. The test
    // therefore compares the state before and after instead of expecting false.
    const bool hadChanges = context.hasChanges();
    const QList<Object*> updated = context.updatedObjects();
    KeyRecorder recorder(person);

    // Every write is announced, an equal one too: that is how a refresh flag works.
    person->setValue("refresh", true);
    person->setValue("refresh", true);
    // Badge follows each time, although the second write changed nothing.
    EXPECT_EQ(recorder.take(), (QStringList{"refresh", "badge", "refresh", "badge"}));
    EXPECT_EQ(person->value("refresh"), true);
    context.undoManager()->closeEventGroup();
    EXPECT_FALSE(context.undoManager()->canUndo());
    EXPECT_EQ(context.hasChanges(), hadChanges);
    EXPECT_EQ(context.updatedObjects(), updated);
}

TEST(ObjectNotifications, HandlersMayChangeWhatTheyObserve) {
    Context context(data_tests::modelFromJson(kPeople));
    Object* person = context.insertNewObject("Person");
    int told = 0;
    // The handler writes to the object while it is still announcing, in three ways: the same
    // stored value, the same in-memory value, and a new value for another key.
    QObject::connect(person, &Object::valueChanged, [&](const QString& key) {
        ++told;
        if (key == u"full") {
            person->setValue("first", person->value("first")); // writes back what it read
            person->setValue("refresh", person->value("refresh"));
        }
        // An equal write to refresh is announced as well, so this would call itself without end if
        // the object did not cut off announcements nested in this way.
        if (key == u"refresh") person->setValue("refresh", person->value("refresh"));
        if (key == u"first" && person->value("first") == "Ana")
            person->setValue("last", "Lopez"); // a change made inside a notification
    });
    person->setValue("first", "Ana");
    EXPECT_EQ(person->value("full"), "Ana Lopez");
    // A loose ceiling: the exact number does not matter, only that the announcements die out.
    EXPECT_LT(told, 40);
}

TEST(ObjectNotifications, MembershipChangesReachBothEnds) {
    Context context(data_tests::studioModel());
    Object* artwork = context.insertNewObject("Obras");
    Object* first = context.insertNewObject("Contactos");
    Object* second = context.insertNewObject("Contactos");
    artwork->setToOne("autor_rel", first);
    KeyRecorder onArtwork(artwork);
    KeyRecorder onFirst(first);
    KeyRecorder onSecond(second);

    // Written from the to-many side, yet it has to replace the artwork's single author and take
    // the artwork out of the first contact's set.
    second->addToMany("autoria_rel", artwork); // moves the artwork: all three hear of it
    EXPECT_EQ(artwork->toOne("autor_rel"), second);
    EXPECT_TRUE(first->toMany("autoria_rel").isEmpty());
    EXPECT_EQ(second->toMany("autoria_rel"), ObjectList{artwork});
    // The move both clears an old link and sets a new one, but each object announces its key once.
    EXPECT_EQ(onArtwork.take(), QStringList{"autor_rel"});
    EXPECT_EQ(onFirst.take(), QStringList{"autoria_rel"});
    EXPECT_EQ(onSecond.take(), QStringList{"autoria_rel"});

    // Many-to-many, and a whole set written by key.
    Object* show = context.insertNewObject("Muestras_enc");
    KeyRecorder onShow(show);
    // The list becomes the complete set, not an addition to it, and the show is added to each
    // artist's own set.
    show->setValue("artistas_rel", QVariant::fromValue(ObjectList{first, second}));
    EXPECT_EQ(first->toMany("muestras_artista_rel"), ObjectList{show});
    EXPECT_EQ(onShow.take(), QStringList{"artistas_rel"});
    EXPECT_EQ(onFirst.take(), QStringList{"muestras_artista_rel"});
    // Writing the shorter list unlinks the first artist at both ends and keeps the second.
    show->setValue("artistas_rel", QVariant::fromValue(ObjectList{second}));
    EXPECT_TRUE(first->toMany("muestras_artista_rel").isEmpty());
    EXPECT_EQ(show->toMany("artistas_rel"), ObjectList{second});

    // A to-one pair: taking a partner frees its previous one.
    Object* settings = context.insertNewObject("Configuracion");
    settings->setToOne("soy_yo_rel", first);
    // Written from the opposite end to the line above. Settings can hold one partner, so taking it
    // for the second contact must also clear the first contact's link.
    second->setToOne("yo_configuracion_rel", settings);
    EXPECT_EQ(settings->toOne("soy_yo_rel"), second);
    EXPECT_EQ(first->toOne("yo_configuracion_rel"), nullptr);

    // A destination of the wrong entity is refused.
    const QString output = captured([&] { artwork->setToOne("autor_rel", show); });
    EXPECT_EQ(output.count(u'\n'), 1);
    EXPECT_EQ(artwork->toOne("autor_rel"), second);
}

} // namespace
