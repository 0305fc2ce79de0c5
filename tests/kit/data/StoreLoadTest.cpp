/*
 * Checks what a context hands back from a store whose file may have been altered directly in
 * between. Each case makes a CaseHome, which points storePath() at a fresh folder, so it has to
 * come before the first openContext() or raw SQLite call. A first context writes the records and
 * is closed, runSql() may then rewrite columns or keys, and a new context loads the result. Values
 * are compared through the objects, and columnBytes() reads the column itself where the exact
 * bytes matter.
 */
#include "StoreCase.h"

#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

using kit::AttributedText;
using kit::data::Context;
using kit::data::Object;

using data_tests::CaseHome;
using data_tests::openContext;
using data_tests::save;
using data_tests::storePath;

namespace {

// Runs one statement on a connection of its own, binding `bytes` (when given) as the first parameter.
void runSql(const QByteArray& sql, const QByteArray* bytes = nullptr) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(storePath()).constData(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes. The explicit size keeps zero
    // bytes inside the value, where a length found by a terminator would cut it short.
    if (bytes) sqlite3_bind_blob(statement, 1, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Reads the column of the first row without any parsing, which is enough because the test that
// calls it keeps one record in the table. Column names cannot be bound as parameters, so the name
// goes into the SQL text in quotes.
QByteArray columnBytes(const QByteArray& column) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(storePath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    // Stays in place when the query fails or finds nothing, so a lost row cannot pass for an empty
    // column.
    QByteArray bytes("<no row>");
    const QByteArray sql = "SELECT \"" + column + "\" FROM \"Obras\"";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                           sqlite3_column_bytes(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes;
}

// The stream version is fixed because QDataStream's encoding depends on it: with the default, the
// bytes would follow the Qt release the tests are built with.
QByteArray dictionaryBytes(const QVariantMap& map) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << map;
    return bytes;
}

} // namespace

// Rich text and dictionaries are parsed when first asked for, give what was stored, and a save that
// does not touch them writes their bytes back as they were, also bytes no version of ours wrote.
TEST(StoreLoading, RichTextAndDictionariesParsedLateAreWhatWasStored) {
    const QVariantMap filter{
        {"brillo", 0.05}, {"nombre", QStringLiteral("ñandú")}, {"anidado", QVariantMap{{"x", 1}}}};
    const AttributedText rich = AttributedText::fromHtml(QStringLiteral("<p><b>Óleo</b> sobre tela</p>"),
                                                         QStringLiteral("Óleo sobre tela"));
    struct Case {
        const char* name;
        QByteArray text;       // the rich-text column as stored
        QByteArray dictionary; // the dictionary column as stored
        AttributedText wantText;
        QVariant wantDictionary;
    };
    // The second case needs the explicit length 11, since its dictionary starts with zero bytes.
    // Its text has no markup and is expected back as plain text, and its unreadable dictionary as
    // an invalid QVariant, yet both columns must keep their bytes.
    const Case cases[] = {
        {"as this program writes them", rich.toStorage(), dictionaryBytes(filter), rich, filter},
        {"foreign bytes", QByteArray("plain \xc3\xb1 text\nsecond line"),
         QByteArray("\x00\x00\x00\x05garbage", 11),
         AttributedText::fromPlainText(QStringLiteral("plain ñ text\nsecond line")), QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaseHome home;
        {
            auto context = openContext();
            context->insertNewObject("Obras")->setValue("nombre", QStringLiteral("first"));
            save(*context);
        }
        runSql("UPDATE \"Obras\" SET \"descripcion\" = ?", &c.text);
        runSql("UPDATE \"Obras\" SET \"fotoFiltroDiccionario\" = ?", &c.dictionary);

        // Another column changed, then the record deleted and brought back (written whole).
        {
            auto context = openContext();
            kit::undo::UndoManager* undo = context->undoManager();
            Object* work = context->objects("Obras").value(0);
            ASSERT_TRUE(work);
            work->setValue("nombre", QStringLiteral("second"));
            // Closes the rename as an undo group of its own, so that the undo() below takes back
            // the deletion alone and the name stays "second".
            undo->closeEventGroup();
            save(*context);
            ASSERT_TRUE(context->deleteObject(work));
            undo->closeEventGroup();
            save(*context);
            undo->undo();
            save(*context);
        }
        EXPECT_EQ(columnBytes("descripcion"), c.text);
        EXPECT_EQ(columnBytes("fotoFiltroDiccionario"), c.dictionary);

        auto context = openContext();
        const Object* work = context->objects("Obras").value(0);
        ASSERT_TRUE(work);
        EXPECT_EQ(work->value("nombre").toString(), QStringLiteral("second"));
        const AttributedText text = work->value("descripcion").value<AttributedText>();
        EXPECT_EQ(text.html(), c.wantText.html());
        EXPECT_EQ(text.string(), c.wantText.string());
        EXPECT_EQ(work->valueForKeyPath("descripcion.string").toString(), c.wantText.string());
        EXPECT_EQ(work->value("fotoFiltroDiccionario"), c.wantDictionary);
        EXPECT_EQ(work->valueForKeyPath("fotoFiltroDiccionario.brillo"),
                  c.wantDictionary.toMap().value("brillo"));
    }
}

// Large tables are read in parts beside the others; with keys dense or spread out, with or without
// another connection holding the write lock, every record comes back wired to the same records.
TEST(StoreLoading, LargeTablesComeBackWiredTheSame) {
    struct Case {
        const char* name;
        int spread; // keys multiplied by it after the save: 1 keeps them dense
        bool writerBeside;
    };
    const Case cases[] = {{"dense keys", 1, false}, {"spread keys", 7, false}, {"another writer", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaseHome home;
        const int contacts = 5600, works = 11200;
        {
            auto context = openContext();
            context->setUndoManager(nullptr);
            QList<Object*> authors;
            for (int i = 0; i < contacts; ++i) {
                Object* contact = context->insertNewObject("Contactos");
                contact->setValue("registroId", i);
                authors << contact;
            }
            for (int i = 0; i < works; ++i) {
                Object* work = context->insertNewObject("Obras");
                work->setValue("codigoNumerico", i);
                // Every fifth work stays without an author. Work 1 goes to contact 3 and work 5601
                // to the same one, as 16803 % 5600 = 3: a contact ends up with two works or, like
                // contact 0, with none.
                if (i % 5) work->setToOne("autor_rel", authors[(i * 3) % contacts]);
            }
            save(*context);
        }
        if (c.spread > 1) {
            const QByteArray by = QByteArray::number(c.spread);
            // Through negative keys, so that no key meets one not moved yet.
            for (const char* table : {"Contactos", "Obras"}) {
                runSql(QByteArray("UPDATE \"") + table + "\" SET \"pk\" = -\"pk\" * " + by);
                runSql(QByteArray("UPDATE \"") + table + "\" SET \"pk\" = -\"pk\"");
            }
            // The references follow their contacts' keys. One step is enough, since authors repeat
            // in this column anyway, and a work without an author keeps NULL, because NULL times a
            // number is NULL.
            runSql("UPDATE \"Obras\" SET \"autor_rel\" = \"autor_rel\" * " + by);
        }
        sqlite3* writer = nullptr;
        if (c.writerBeside) {
            ASSERT_EQ(sqlite3_open(QFile::encodeName(storePath()).constData(), &writer), SQLITE_OK);
            // Takes the write lock at once, without changing anything, so the store below is
            // opened while it cannot write.
            ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        auto context = openContext();
        if (writer) {
            sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(writer);
        }
        ASSERT_EQ(context->objects("Contactos").size(), contacts);
        ASSERT_EQ(context->objects("Obras").size(), works);
        // Works counted per author from the to-one side, to compare with the to-many side.
        // Contacts without works have no entry and give 0.
        QHash<qint64, qsizetype> authored;
        for (const Object* work : context->objects("Obras")) {
            const qint64 i = work->value("codigoNumerico").toLongLong();
            const Object* author = work->toOne("autor_rel");
            if (i % 5) {
                ASSERT_TRUE(author) << i;
                EXPECT_EQ(author->value("registroId").toLongLong(), (i * 3) % contacts);
                ++authored[author->value("registroId").toLongLong()];
            } else {
                EXPECT_FALSE(author) << i;
            }
        }
        for (const Object* contact : context->objects("Contactos"))
            EXPECT_EQ(contact->toMany("autoria_rel").size(),
                      authored.value(contact->value("registroId").toLongLong()));
        // New records take keys after the highest.
        Object* added = context->insertNewObject("Obras");
        save(*context);
        // With 11200 works the keys end at 11200 when dense and at 78400 when multiplied by 7, so
        // the new one is 11201 or 78401.
        EXPECT_EQ(added->primaryKey(), qint64(works) * c.spread + 1);
    }
}
