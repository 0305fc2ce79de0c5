/*
 * Drives the store through contexts: objects are made and saved, then a fresh context opens the
 * same path and what it reads is compared with what the first one held. Snapshots are copies, so
 * they can be compared after their context is gone. Other cases change the file between openings,
 * by cutting it, overwriting a page, running plain SQL or letting the disk fill up, then check the
 * error code and what is left on disk. The inner blocks matter: a context that leaves its block
 * closes its connection, and several cases look at the bytes or the log after that.
 */
#include "FaultyVfs.h"
#include "StoreDamage.h"
#include "StudioModel.h"
#include "TempHome.h"

#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/data/Decimal.h"
#include "kit/data/Store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <limits>
#include <memory>

using kit::AttributedText;
using kit::data::AttributeDescription;
using kit::data::AttributeType;
using kit::data::Context;
using kit::data::Decimal;
using kit::data::EntityDescription;
using kit::data::Object;
using kit::data::ObjectList;
using kit::data::Store;

namespace {

// Asks for the current home at each call, so calls within one case name the same file while that
// home stays in place.
QString storePath() {
    return testing_support::currentHome().path() + "/Quirelo.krmrdb";
}

// A value of the attribute's kind that a careless encoding would not bring back: integers beyond a
// double's precision, fractions with no short binary form, quotes, bytes with a zero.
QVariant sampleValue(const AttributeDescription& attribute, int seed) {
    // Keeps values apart by object and by attribute: seed 1 and index 3 give 103, seed 0 and index
    // 3 give 3. With fewer than 100 attributes no two pairs share a number.
    const int n = seed * 100 + attribute.index;
    switch (attribute.type) {
    case AttributeType::String:
        return QStringLiteral("%1 «ñandú» \"quoted\" 'single' %2").arg(attribute.name).arg(n);
    case AttributeType::Integer:
        // The base is 2^53 + 1, which a double would round to 9007199254740992, so a trip through
        // floating point changes the value.
        return QVariant::fromValue(qint64(9007199254740993LL) + n);
    case AttributeType::Double:
        return 131072.37 + n * 0.001;
    case AttributeType::Boolean:
        return n % 2 == 0;
    case AttributeType::Date:
        // The base ends in 123 milliseconds and each step adds a day and one millisecond, so
        // storing whole seconds would lose part of the value.
        return QDateTime::fromMSecsSinceEpoch(1700000000123LL + n * 86400001LL);
    case AttributeType::Decimal:
        // Twenty digits before the point are more than a double holds. With n = 0 the fraction is
        // .1, with n = 11 it is .12.
        return QVariant::fromValue(Decimal::fromString(QStringLiteral("12345678901234567890.%1").arg(n + 1)));
    case AttributeType::Binary:
        // The length is given because a plain C string would end at the leading zero byte and
        // leave the array empty.
        return QByteArray("\0\x01\xff", 3) + attribute.name.toUtf8();
    case AttributeType::AttributedText:
        // The second argument is the plain text that the HTML shows, so both forms carry the same
        // name and number.
        return QVariant::fromValue(
            AttributedText::fromHtml(QStringLiteral("<p><b>%1</b> %2</p>").arg(attribute.name).arg(n),
                                     QStringLiteral("%1 %2").arg(attribute.name).arg(n)));
    case AttributeType::Dictionary:
        // Mixes a double, a string, an integer, a boolean and a nested map, so the encoding has to
        // keep nesting and very small numbers such as 1e-300.
        return QVariantMap{{"exposicion", 0.1 + n},
                           {"nombre", QStringLiteral("ñandú %1").arg(n)},
                           {"rotacion", QVariant::fromValue(qint64(n))},
                           {"recortar", true},
                           {"anidado", QVariantMap{{"x", 1e-300}}}};
    }
    // A type without a case above gives an invalid variant.
    return {};
}

// What an object holds, with its relationships as the keys of their destinations.
struct Snapshot {
    // In the order of the entity's attributes. expectSame looks values up by attribute.index, so
    // that index has to be the position in this list.
    QVariantList attributes;
    // One set for each relationship, in the entity's order. Sets leave out the order of a to-many
    // list, which is therefore not compared.
    QList<QSet<qint64>> relationships;
};

// Copies values and keys out of the object and keeps no pointer to it, so the result outlives the
// context.
Snapshot snapshotOf(const Object& object) {
    Snapshot snapshot;
    for (const AttributeDescription& attribute : object.entity().attributes)
        snapshot.attributes << object.value(attribute.name);
    for (const auto& relationship : object.entity().relationships) {
        // A to-one is wrapped in a list of one so that both kinds share the loop. An unset to-one
        // puts a null in that list, which is skipped and leaves an empty set.
        QSet<qint64> keys;
        const ObjectList destinations = relationship.toMany ? object.toMany(relationship.name)
                                                            : ObjectList{object.toOne(relationship.name)};
        for (const Object* destination : destinations)
            if (destination) keys.insert(destination->primaryKey());
        snapshot.relationships << keys;
    }
    return snapshot;
}

using Snapshots = QHash<QString, QHash<qint64, Snapshot>>; // entity -> key -> snapshot

// An entity without objects gets no entry here. expectSame reads it with value(), which gives an
// empty hash, so a missing entry and no objects count as the same.
Snapshots snapshotsOf(const Context& context) {
    Snapshots snapshots;
    for (const auto& entity : context.model().entities())
        for (const Object* object : context.objects(entity->name))
            snapshots[entity->name].insert(object->primaryKey(), snapshotOf(*object));
    return snapshots;
}

// The assertions that stop do so for this function alone; the calling test goes on after it. The
// traces put the entity and the attribute into each failure message.
void expectSame(const Snapshots& expected, const Snapshots& actual, const kit::data::Model& model) {
    for (const auto& entity : model.entities()) {
        SCOPED_TRACE(entity->name.toStdString());
        const auto& want = expected.value(entity->name);
        const auto& got = actual.value(entity->name);
        // Equal counts, together with each expected key being found below, mean that the two sides
        // have the same keys and nothing extra was read.
        ASSERT_EQ(got.keys().size(), want.keys().size());
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            ASSERT_TRUE(got.contains(it.key()));
            const Snapshot& w = it.value();
            const Snapshot& g = got.value(it.key());
            for (const AttributeDescription& attribute : entity->attributes) {
                SCOPED_TRACE(attribute.name.toStdString());
                const QVariant& a = w.attributes[attribute.index];
                const QVariant& b = g.attributes[attribute.index];
                // Types are compared apart because QVariant converts between numbers when
                // comparing: an integer 5 equals a double 5.0, and a column read back as the wrong
                // kind would pass.
                EXPECT_EQ(a.metaType(), b.metaType());
                EXPECT_EQ(a, b);
                if (attribute.type == AttributeType::AttributedText) {
                    // The plain text is checked in its own right, besides the equality of the
                    // values above.
                    EXPECT_EQ(a.value<AttributedText>().string(), b.value<AttributedText>().string());
                }
            }
            EXPECT_EQ(w.relationships, g.relationships);
        }
    }
}

// Returns the first column of the first row, so it serves for max() as well as count(). It reads
// through its own read-only connection and sees what is committed, not what a context still holds
// in memory. A query that fails gives -1, which no expected count equals.
qint64 countRows(const QString& path, const QByteArray& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    qint64 count = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    // Finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

// Fills two objects of each entity, links them, saves and reads them back in a new context, then
// makes a few small changes and repeats the comparison.
TEST(StoreRoundTrip, EveryEntityAndKindComesBackEqual) {
    const auto model = data_tests::studioModel();
    Snapshots expected;
    {
        Context context(model);
        ASSERT_TRUE(context.addStore(storePath()));
        // The objects of each entity in order of their seed. They are made before any link is set,
        // because a relationship may lead to an entity that comes later in the model.
        QHash<const EntityDescription*, ObjectList> made;
        for (const auto& entity : model->entities()) {
            for (int seed = 0; seed < 2; ++seed) {
                Object* object = context.insertNewObject(entity->name);
                for (const AttributeDescription& attribute : entity->attributes)
                    object->setValue(attribute.name, sampleValue(attribute, seed));
                made[entity.get()] << object;
            }
        }
        // Pairs crossed, so that a column read from the wrong row shows; every join holds all pairs.
        for (const auto& entity : model->entities()) {
            for (const auto& relationship : entity->relationships) {
                const ObjectList& sources = made[entity.get()];
                const ObjectList& destinations = made[relationship.destination];
                if (!relationship.toMany) {
                    // Object 0 points to destination 1 and object 1 to destination 0. With equal
                    // positions, a key taken from the wrong column or row could happen to be
                    // right.
                    sources[0]->setToOne(relationship.name, destinations[1]);
                    sources[1]->setToOne(relationship.name, destinations[0]);
                } else if (Store::joinOwner(relationship)) {
                    // The pairs are added from the side that owns the join, so each is added once:
                    // two sources and two destinations make four rows.
                    for (Object* source : sources)
                        for (Object* destination : destinations)
                            source->addToMany(relationship.name, destination);
                }
            }
        }
        kit::Error error;
        ASSERT_TRUE(context.save(&error)) << qPrintable(error.reason);
        EXPECT_FALSE(context.hasChanges());
        // Taken after the save, since an object that has not been stored has the key 0 and the
        // snapshots are filed by key.
        expected = snapshotsOf(context);
    }
    // Two by two objects give four rows in each join table. The third query counts a column, which
    // leaves out nulls, so 2 means that both artworks have their author stored.
    EXPECT_EQ(countRows(storePath(), "SELECT count(*) FROM \"Contactos_muestras_artista_rel\""), 4);
    EXPECT_EQ(countRows(storePath(), "SELECT count(*) FROM \"Muestras_enc_fotosVarias_rel\""), 4);
    EXPECT_EQ(countRows(storePath(), "SELECT count(\"autor_rel\") FROM \"Obras\""), 2);

    Context reopened(model);
    ASSERT_TRUE(reopened.addStore(storePath()));
    expectSame(expected, snapshotsOf(reopened), *model);
    for (const auto& entity : model->entities()) {
        for (const Object* object : reopened.objects(entity->name)) {
            for (const auto& relationship : entity->relationships) {
                // A relationship without an inverse has no other side to compare with.
                if (!relationship.inverse) continue;
                const ObjectList destinations = relationship.toMany
                                                    ? object->toMany(relationship.name)
                                                    : ObjectList{object->toOne(relationship.name)};
                for (const Object* destination : destinations) {
                    // An unset to-one would be a null here, and the next lines follow the pointer.
                    ASSERT_TRUE(destination);
                    const auto& inverse = *relationship.inverse;
                    // Each link must also be visible from its far end: a to-many inverse has to
                    // contain this object, a to-one inverse has to be this object.
                    EXPECT_TRUE(inverse.toMany ? destination->toMany(inverse.name).contains(object)
                                               : destination->toOne(inverse.name) == object)
                        << qPrintable(entity->name + u'.' + relationship.name);
                }
            }
        }
    }

    // A later save writes only its changes over the rest.
    Object* artwork = reopened.objects("Obras").first();
    // Three kinds of change in one save: an attribute, one pair taken out of a to-many, and a
    // whole relationship emptied by an invalid variant.
    artwork->setValue("nombre", "Renamed");
    Object* show = reopened.objects("Muestras_enc").first();
    show->removeFromMany("artistas_rel", show->toMany("artistas_rel").first());
    show->setValue("fotosVarias_rel", QVariant());
    ASSERT_TRUE(reopened.save());
    expected = snapshotsOf(reopened);
    // Read by a third context while the second is still open, so the comparison is with what was
    // committed and not with objects in memory.
    Context third(model);
    ASSERT_TRUE(third.addStore(storePath()));
    expectSame(expected, snapshotsOf(third), *model);
}

// One case of the table: what names the folder and the trace, make builds the file at the path it
// is given, and code is the error expected from opening it.
struct ForeignFile {
    const char* what;
    std::function<void(const QString& path)> make;
    int code;
};

// The descriptions alone are 300 times 400 characters, 120000 in all or about 29 pages of 4096
// bytes, so a file cut in half loses pages of data. The context closes on return and the caller
// gets a finished file.
void makeStoreWithArtworks(const QString& path) {
    Context context(data_tests::studioModel());
    ASSERT_TRUE(context.addStore(path));
    for (int i = 0; i < 300; ++i) {
        Object* artwork = context.insertNewObject("Obras");
        artwork->setValue("nombre", QStringLiteral("Artwork %1").arg(i));
        artwork->setValue("descripcion", QString(400, u'x'));
    }
    ASSERT_TRUE(context.save());
}

// The new size is worked out from the current one, so callers can cut in proportion without
// knowing how large the store became.
void truncate(const QString& path, const std::function<qint64(qint64)>& newSize) {
    QFile file(path);
    // ReadWrite keeps the content for the cut; WriteOnly alone would empty the file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(newSize(file.size())));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // WriteOnly creates the file or empties it, so writing no bytes still leaves an empty file
    // behind.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each file is refused with its own code, and afterwards its bytes and its folder must be what
// they were before the attempt.
TEST(StoreOpening, LeavesAFileThatIsNotItsStoreUntouched) {
    const ForeignFile cases[] = {
        {"a store of another model",
         [](const QString& path) {
             // Uses an entity and an attribute that are also called so in the studio's model, so
             // finding a table of that name is not enough to accept the file.
             Context context(data_tests::modelFromJson(
                 R"({"name": "Other", "entities": [{"name": "Obras", "attributes": [{"name": "nombre", "type": "string"}]}]})"));
             ASSERT_TRUE(context.addStore(path));
             context.insertNewObject("Obras")->setValue("nombre", "theirs");
             ASSERT_TRUE(context.save());
         },
         Store::ModelMismatch},
        {"a store cut in the middle of a page",
         [](const QString& path) {
             makeStoreWithArtworks(path);
             // The extra 100 bytes keep the cut off a page boundary: 163840 bytes become 82020,
             // which is 20 pages and 100 bytes. Half an odd number of pages ends 2148 bytes into a
             // page.
             truncate(path, [](qint64 size) { return size / 2 + 100; });
         },
         Store::Damaged},
        {"a store cut at a page boundary",
         [](const QString& path) {
             makeStoreWithArtworks(path);
             // Integer division rounds down to whole pages: 167936 bytes, or 41 pages, halve to
             // 83968 and become 20 pages, 81920 bytes. Nothing in the last page looks torn, so the
             // loss has to be noticed from the page count.
             truncate(path, [](qint64 size) { return size / 2 / 4096 * 4096; });
         },
         Store::Damaged},
        {"a text file",
         [](const QString& path) { writeFile(path, QByteArray("not a store\n").repeated(500)); },
         Store::NotAStore},
        {"an empty file", [](const QString& path) { writeFile(path, {}); }, Store::NotAStore},
        {"another program's SQLite file",
         [](const QString& path) {
             // A valid database made without the store's code, so SQLite opens it without
             // complaint.
             sqlite3* db = nullptr;
             sqlite3_open(QFile::encodeName(path).constData(), &db);
             sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         },
         Store::NotAStore},
    };
    for (const ForeignFile& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so the listing below shows the files of that case and no others.
        const QString folder = testing_support::currentHome().path() + u'/' + QString::fromLatin1(c.what);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/Quirelo.krmrdb";
        c.make(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        const QStringList listing = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // A log left by the preparation would make the later listing meaningless, so the store has
        // to be alone at the start.
        ASSERT_EQ(listing, QStringList{"Quirelo.krmrdb"});

        Context context(data_tests::studioModel());
        kit::Error error;
        EXPECT_FALSE(context.addStore(path, &error));
        EXPECT_EQ(error.domain, Store::errorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_TRUE(error.description.contains(path)) << qPrintable(error.description);
        EXPECT_EQ(context.store(), nullptr);

        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Compared as a truth value, so a failure does not print the whole file.
        EXPECT_TRUE(file.readAll() == before);
        // An equal listing means that the attempt left no log, shared memory file or other file
        // behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), listing);
    }

    Context context(data_tests::studioModel());
    kit::Error error;
    // The folder "missing" is never made, so there is nowhere to create the store.
    EXPECT_FALSE(context.addStore(testing_support::currentHome().path() + "/missing/Quirelo.krmrdb", &error));
    EXPECT_EQ(error.code, Store::CannotCreate);
}

// For each budget: change the context, let the save fail, check that memory and disk are both as
// before, then save again without repeating any change.
TEST(StoreSaving, AFailedSaveKeepsEveryChangeForTheNextOne) {
    // Declared before the contexts, so it is destroyed after them and is still there when they
    // close their files.
    testing_support::FaultyVfs disk;
    const auto model = data_tests::studioModel();
    Context context(model);
    ASSERT_TRUE(context.addStore(storePath()));
    Object* author = context.insertNewObject("Contactos");
    author->setValue("nombre", "Ana");
    Object* kept = context.insertNewObject("Obras");
    kept->setValue("nombre", "Kept");
    Object* doomed = context.insertNewObject("Obras");
    doomed->setValue("nombre", "Doomed");
    // A first good save, so that the rounds below have stored rows to update and delete as well as
    // new ones to insert.
    ASSERT_TRUE(context.save());

    // Fails at once, and again once part of the changes is written.
    for (qint64 budget : {0, 6000}) {
        SCOPED_TRACE(budget);
        kept->setValue("nombre", QStringLiteral("Renamed %1").arg(budget));
        kept->setToOne("autor_rel", author);
        context.deleteObject(doomed);
        Object* added = context.insertNewObject("Obras");
        added->setValue("nombre", QStringLiteral("Added %1").arg(budget));
        added->setValue("descripcion", QString(20000, u'y')); // more than the budget
        added->setToOne("autor_rel", author);
        // Kept to show that the failed save neither drops an object from the list nor changes its
        // order.
        const QList<Object*> updated = context.updatedObjects();

        disk.failWritesAfter(budget);
        kit::Error error;
        EXPECT_FALSE(context.save(&error));
        EXPECT_EQ(error.domain, Store::errorDomain);
        EXPECT_EQ(error.code, Store::SaveFailed);
        EXPECT_FALSE(error.description.isEmpty());
        EXPECT_TRUE(error.reason.contains("full")) << qPrintable(error.reason);
        EXPECT_TRUE(context.hasChanges());
        EXPECT_EQ(context.updatedObjects(), updated);
        EXPECT_TRUE(added->isInserted());
        // No key may stick to an object whose row was not written; it remains a new object for the
        // next save.
        EXPECT_EQ(added->primaryKey(), 0);
        EXPECT_TRUE(doomed->isDeleted());
        // Lifts the limit, so that the contexts below can open and save.
        disk.failWritesAfter(-1);
        {
            Context other(model);
            ASSERT_TRUE(other.addStore(storePath()));
            QStringList names;
            for (Object* artwork : other.objects("Obras"))
                names << artwork->value("nombre").toString();
            // The disk still shows the round before: "Kept" when the budget is 0, "Renamed 0" when
            // it is 6000. Neither the new name nor the added artwork may be there, even if some of
            // their pages were written.
            EXPECT_TRUE(names.contains(budget == 0 ? "Kept" : "Renamed 0"));
            EXPECT_FALSE(names.contains(QStringLiteral("Added %1").arg(budget)));
        }

        ASSERT_TRUE(context.save(&error)) << qPrintable(error.reason);
        EXPECT_FALSE(context.hasChanges());
        Context other(model);
        ASSERT_TRUE(other.addStore(storePath()));
        QStringList names;
        for (Object* artwork : other.objects("Obras")) {
            names << artwork->value("nombre").toString();
            // Follows the link to the author's name, so both the updated and the added artwork
            // must have stored theirs.
            EXPECT_EQ(artwork->valueForKeyPath("autor_rel.nombre"), "Ana");
        }
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("Added %1").arg(budget),
                                      QStringLiteral("Renamed %1").arg(budget)}));
        // The artwork just added is the one to delete in the next round, so each round starts with
        // two stored artworks.
        doomed = added;
    }
}

} // namespace

namespace {

// Runs SQL on the file through a connection of its own, as another program would.
void executeRaw(const QString& path, const char* sql) {
    // The file may be open in a context at the same time; that context is not told of the change
    // and keeps its objects as they were.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    // The message belongs to SQLite's allocator and is released with its own function, which
    // accepts null.
    sqlite3_free(message);
    sqlite3_close(db);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the store in full, with whatever opening does to the file and its log, and closes it on
// return. Sorting makes the result independent of the order in which rows are read.
QStringList artworkNames(const QString& path) {
    Context context(data_tests::studioModel());
    kit::Error error;
    EXPECT_TRUE(context.addStore(path, &error)) << qPrintable(error.description + " " + error.reason);
    QStringList names;
    for (Object* artwork : context.objects("Obras"))
        names << artwork->value("nombre").toString();
    names.sort();
    return names;
}

} // namespace

// A checkpoint writes page 1, with the new page count, before the pages it counts: when the disk
// fills up there, the file alone is short while the log holds every page of the saved store.
TEST(StoreOpening, AStoreWhoseCheckpointFailedOpensWithEverySave) {
    testing_support::FaultyVfs disk;
    QStringList saved;
    {
        Context context(data_tests::studioModel());
        ASSERT_TRUE(context.addStore(storePath()));
        for (int i = 0; i < 300; ++i) {
            Object* artwork = context.insertNewObject("Obras");
            // Three digits with leading zeros, "Artwork 007", make the order of text the order of
            // insertion, so saved already matches the sorted names read later.
            artwork->setValue("nombre", QStringLiteral("Artwork %1").arg(i, 3, 10, QChar(u'0')));
            artwork->setValue("descripcion", QString(400, u'x'));
            saved << artwork->value("nombre").toString();
        }
        kit::Error error;
        ASSERT_TRUE(context.save(&error)) << qPrintable(error.reason);
        // Set after the save has succeeded: the limit meets the checkpoint that runs when the
        // context closes at the end of this block.
        disk.failWritesAfter(4096); // page 1 goes in, the next one does not
    }
    disk.failWritesAfter(-1);
    const QByteArray file = bytesOf(storePath());
    // Bytes 28 to 31 of a SQLite file hold its page count, highest byte first: 0, 0, 1, 2 means
    // 258. The casts keep a byte of 128 or more from turning negative.
    const qint64 pages =
        qint64(quint8(file[28])) << 24 | quint8(file[29]) << 16 | quint8(file[30]) << 8 | quint8(file[31]);
    // Makes sure that the case is the intended one: the header counts more pages than the file
    // has, and the log still exists to supply them.
    ASSERT_LT(file.size(), pages * 4096) << "the checkpoint was cut short";
    ASSERT_GT(QFileInfo(storePath() + "-wal").size(), 0);

    EXPECT_EQ(artworkNames(storePath()), saved);
    // Opened once, the store is whole again without its log.
    EXPECT_FALSE(QFileInfo::exists(storePath() + "-wal"));
    EXPECT_EQ(artworkNames(storePath()), saved);
}

// Damage that reading the rows would not meet is found at open, and the file is left as it was.
TEST(StoreOpening, RefusesAStoreThatSQLiteFindsDamaged) {
    struct Damage {
        const char* what;
        std::function<void(const QString& path)> make;
        // Empty where the wording is not checked; the test then asks for some reason, whatever it
        // says.
        const char* reason;
    };
    const Damage cases[] = {
        {"an index page overwritten",
         [&](const QString& path) {
             const qint64 page =
                 testing_support::rootPageOf(path, "Contactos_muestras_artista_rel_destination");
             // Page 1 begins with the file's header, and damage there would be another case. A
             // number below 1 would give an offset outside the file.
             ASSERT_GT(page, 1);
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Pages are numbered from 1, so page 5 starts at 4 * 4096 = 16384. The 64 bytes cover
             // the start of the page, where SQLite keeps its type and cell count.
             file.seek((page - 1) * 4096);
             file.write(QByteArray(64, '\x5a'));
         },
         ""},
        {"a column gone",
         [](const QString& path) { executeRaw(path, "ALTER TABLE \"Obras\" DROP COLUMN \"precio\""); },
         "The table \"Obras\" has no column \"precio\"."},
        {"a table gone", [](const QString& path) { executeRaw(path, "DROP TABLE \"Fletes\""); },
         "The table \"Fletes\" is missing."},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = testing_support::currentHome().path() + u'/' + QString::fromLatin1(c.what);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/Quirelo.krmrdb";
        makeStoreWithArtworks(path);
        c.make(path);
        // Taken after the damage: the refusal must leave the damaged file alone, not restore it.
        const QByteArray before = bytesOf(path);

        Context context(data_tests::studioModel());
        kit::Error error;
        EXPECT_FALSE(context.addStore(path, &error));
        EXPECT_EQ(error.code, Store::Damaged);
        if (*c.reason) {
            EXPECT_EQ(error.reason, c.reason);
        }
        EXPECT_FALSE(error.reason.isEmpty());
        EXPECT_TRUE(bytesOf(path) == before);
    }
}

namespace {

// Returns the lines of the check, a single "ok" when SQLite finds nothing. The connection is
// read-only, so checking does not alter the file.
QString checkOf(const QString& path, const char* pragma) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr);
    QStringList lines;
    while (sqlite3_step(statement) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return lines.join(u'\n');
}

} // namespace

// An index is a copy of its table in another order: one that no longer matches, which SQLite's
// quick check does not see, is rebuilt at open and the store then passes the full check.
TEST(StoreOpening, RebuildsAnIndexThatNoLongerMatchesItsTable) {
    const struct {
        const char* index;
        // SQL that fills the table first, or empty. makeStoreWithArtworks links nothing, so the
        // join table would have no index entry to alter. The 40 rows pair i with 41 - i, from (1,
        // 40) to (40, 1), so the index by destination runs opposite to the sources.
        const char* rows;
    } cases[] = {
        {"sqlite_autoindex_metadata_1", ""},
        {"Contactos_muestras_artista_rel_destination",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
         "INSERT INTO \"Contactos_muestras_artista_rel\" SELECT i, 41 - i FROM n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const QString folder = testing_support::currentHome().path() + u'/' + QString::fromLatin1(c.index);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/Quirelo.krmrdb";
        makeStoreWithArtworks(path);
        if (*c.rows) executeRaw(path, c.rows);
        // Read before the index is altered, as the record of what the rebuilt store must still
        // hold.
        const QStringList names = artworkNames(path);
        ASSERT_TRUE(testing_support::flipIndexKeyBit(path, c.index));
        // Both checks are needed to prove the case: the quick one passes and the full one fails,
        // so the mismatch is of the kind that a quick check overlooks.
        ASSERT_EQ(checkOf(path, "PRAGMA quick_check"), "ok");
        ASSERT_NE(checkOf(path, "PRAGMA integrity_check"), "ok");

        {
            Context context(data_tests::studioModel());
            kit::Error error;
            ASSERT_TRUE(context.addStore(path, &error)) << qPrintable(error.reason);
            EXPECT_TRUE(context.store()->rebuiltIndexes());
            // A save after the rebuild shows that the store can be written in the same session,
            // and the full check below then covers the new row too.
            context.insertNewObject("Obras")->setValue("nombre", QStringLiteral("After"));
            ASSERT_TRUE(context.save(&error)) << qPrintable(error.reason);
        }
        EXPECT_EQ(checkOf(path, "PRAGMA integrity_check"), "ok");
        QStringList expected = QStringList(names) << "After";
        expected.sort();
        EXPECT_TRUE(artworkNames(path) == expected);
        // A second opening finds nothing to rebuild, so the repair was written to the file and not
        // just made for one session.
        Context again(data_tests::studioModel());
        ASSERT_TRUE(again.addStore(path));
        EXPECT_FALSE(again.store()->rebuiltIndexes());
    }
}

// A log beside a file that was closed properly belongs to another file (here an older copy of
// it): it is refused, and neither the file nor the log is touched.
TEST(StoreOpening, RefusesALogBesideAFileThatWasClosedProperly) {
    // Makes a store, copies it, lets the copy gather a log and the original gain one more save,
    // then puts the copy's log beside the original.
    makeStoreWithArtworks(storePath());
    const QString older = testing_support::currentHome().path() + "/older.krmrdb";
    ASSERT_TRUE(QFile::copy(storePath(), older));
    {
        // The older copy's own log, kept by a connection that never writes it back.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(older).constData(), &db), SQLITE_OK);
        // Has to be set before closing: the last connection to close would otherwise write the log
        // back into the file and delete it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        EXPECT_EQ(sqlite3_exec(db, "DELETE FROM \"Obras\" WHERE \"pk\" > 1", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_GT(QFileInfo(older + "-wal").size(), 0);
    {
        Context context(data_tests::studioModel());
        ASSERT_TRUE(context.addStore(storePath()));
        // Moves the file on from the state that the copied log builds on, and brings it to 301
        // artworks.
        context.insertNewObject("Obras")->setValue("nombre", QStringLiteral("Newer"));
        ASSERT_TRUE(context.save());
    }
    ASSERT_FALSE(QFileInfo::exists(storePath() + "-wal")) << "a clean close leaves no log";
    ASSERT_TRUE(QFile::copy(older + "-wal", storePath() + "-wal"));
    const QByteArray file = bytesOf(storePath());
    const QByteArray log = bytesOf(storePath() + "-wal");

    Context context(data_tests::studioModel());
    kit::Error error;
    EXPECT_FALSE(context.addStore(storePath(), &error));
    EXPECT_EQ(error.code, Store::ForeignLog);
    EXPECT_TRUE(bytesOf(storePath()) == file);
    EXPECT_TRUE(bytesOf(storePath() + "-wal") == log);

    // Without it the file opens with everything it saved.
    ASSERT_TRUE(QFile::remove(storePath() + "-wal"));
    // The shared memory file may or may not exist, so the result is not checked.
    QFile::remove(storePath() + "-shm");
    // The 300 artworks and the newer one: the deletions recorded in the other log have not reached
    // this file.
    EXPECT_EQ(artworkNames(storePath()).size(), 301);
}

// One connection writes; a second one reads and is told why its saves are refused, and nothing
// it holds counts as saved.
TEST(StoreSaving, ASecondConnectionReadsButCannotSave) {
    const auto model = data_tests::studioModel();
    // Held by a pointer so that it can be closed halfway through the test, while the second
    // connection stays open.
    auto first = std::make_unique<Context>(model);
    ASSERT_TRUE(first->addStore(storePath()));
    first->insertNewObject("Obras")->setValue("nombre", "First's");
    ASSERT_TRUE(first->save());
    EXPECT_TRUE(first->store()->isWriter());

    Context second(model);
    ASSERT_TRUE(second.addStore(storePath()));
    EXPECT_FALSE(second.store()->isWriter());
    ASSERT_EQ(second.objects("Obras").size(), 1);
    second.insertNewObject("Obras")->setValue("nombre", "Second's");
    kit::Error error;
    EXPECT_FALSE(second.save(&error));
    EXPECT_EQ(error.code, Store::SaveFailed);
    EXPECT_TRUE(error.reason.contains("another window or program")) << qPrintable(error.reason);
    EXPECT_TRUE(second.hasChanges());
    // A further connection looks at the file itself, where the refused artwork must not appear.
    EXPECT_EQ(artworkNames(storePath()), QStringList{"First's"});

    // The first one still saves. What the second one read is behind that: it stays a reader.
    first->insertNewObject("Obras")->setValue("nombre", "First's again");
    ASSERT_TRUE(first->save());
    // Now no other writer is left, and the save below still has to be refused.
    first.reset();
    EXPECT_FALSE(second.save(&error));
    EXPECT_EQ(artworkNames(storePath()), (QStringList{"First's", "First's again"}));
}

// A change to a row that someone else deleted reports the failure, and nothing of the save is
// written.
TEST(StoreSaving, AChangeToARowThatIsGoneFailsTheSave) {
    const auto model = data_tests::studioModel();
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "update");
        // A file for each kind of change, so the second round starts with an empty store.
        const QString path = testing_support::currentHome().path() + (deleting ? "/d.krmrdb" : "/u.krmrdb");
        Context context(model);
        ASSERT_TRUE(context.addStore(path));
        Object* artwork = context.insertNewObject("Obras");
        artwork->setValue("nombre", "Mine");
        ASSERT_TRUE(context.save());
        // The row goes while the context still holds its object, so the next save addresses a key
        // that matches nothing.
        executeRaw(path, "DELETE FROM \"Obras\"");

        if (deleting)
            context.deleteObject(artwork);
        else
            artwork->setValue("nombre", "Renamed");
        // An insert that could succeed by itself. The count of 0 at the end shows that it was
        // undone along with the failed change.
        context.insertNewObject("Obras")->setValue("nombre", "Added");
        kit::Error error;
        EXPECT_FALSE(context.save(&error));
        EXPECT_EQ(error.code, Store::SaveFailed);
        EXPECT_TRUE(error.reason.contains("no longer in the store")) << qPrintable(error.reason);
        EXPECT_TRUE(context.hasChanges());
        EXPECT_EQ(countRows(path, "SELECT count(*) FROM \"Obras\""), 0);
    }
}

// Starts one key below the limit, so that one more record fits and the next has to be refused.
TEST(StoreSaving, NoKeyIsMadePastTheLargestOne) {
    {
        // Creates the tables and closes the store, so the row can be inserted by plain SQL.
        Context context(data_tests::studioModel());
        ASSERT_TRUE(context.addStore(storePath()));
    }
    executeRaw(storePath(),
               "INSERT INTO \"Obras\" (\"pk\", \"nombre\") VALUES (9223372036854775806, 'Last but one')");
    // Reached while saving, then already at open.
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first);
        Context context(data_tests::studioModel());
        ASSERT_TRUE(context.addStore(storePath()));
        // In the first round "Last" takes 9223372036854775807, the largest 64-bit key. The second
        // round opens a store where that key is already in use and goes straight to the refusal.
        if (first) {
            context.insertNewObject("Obras")->setValue("nombre", "Last");
            ASSERT_TRUE(context.save());
        }
        Object* more = context.insertNewObject("Obras");
        more->setValue("nombre", "One too many");
        // A record of another entity in the same save, whose own numbers are not used up. It must
        // not be stored either, as the count of 0 below checks.
        context.insertNewObject("Fletes")->setValue("nombre", "Carrier");
        kit::Error error;
        EXPECT_FALSE(context.save(&error));
        EXPECT_EQ(error.code, Store::SaveFailed);
        EXPECT_EQ(error.reason, "No new record of \"Obras\" can be stored: its record numbers are used up.");
        EXPECT_TRUE(more->isInserted());
        // The largest key is unchanged, so the refused record was not given a number that wrapped
        // round or replaced a row at the top.
        EXPECT_EQ(countRows(storePath(), "SELECT max(\"pk\") FROM \"Obras\""),
                  std::numeric_limits<qint64>::max());
        EXPECT_EQ(countRows(storePath(), "SELECT count(*) FROM \"Fletes\""), 0);
    }
}
