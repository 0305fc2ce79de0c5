#include "StudioModel.h"
#include "TempHome.h"

#include "kit/data/Context.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

using kit::data::Object;

namespace {

QString integrityOf(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    QString result = QStringLiteral("no answer");
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// The batch the store's ledger names, after checking that the store holds exactly that save.
qint64 checkLedger(const QString& path) {
    kit::data::Context context(data_tests::studioModel());
    kit::Error error;
    EXPECT_TRUE(context.addStore(path, &error)) << qPrintable(error.description + " " + error.reason);
    const QList<Object*> ledgers = context.objects("Configuracion");
    if (ledgers.isEmpty()) return 0;
    EXPECT_EQ(ledgers.size(), 1);
    const qint64 batch = ledgers.first()->value("punteroFotos").toLongLong();
    const QList<Object*> artworks = context.objects("Obras");
    EXPECT_EQ(qint64(artworks.size()), ledgers.first()->value("punteroObras").toLongLong());
    QHash<qint64, int> perBatch;
    for (Object* artwork : artworks) {
        perBatch[artwork->value("codigoNumerico").toLongLong()] += 1;
        EXPECT_EQ(artwork->valueForKeyPath("autor_rel.autoria_rel.@count"),
                  QVariant::fromValue(qint64(artworks.size())));
    }
    QHash<qint64, int> expected{{batch, 250}};
    if (batch > 1) expected.insert(batch - 1, 250);
    EXPECT_EQ(perBatch, expected) << "batch " << batch;
    EXPECT_EQ(qint64(context.objects("Fletes").size()), 20 * batch); // the carriers every save adds
    return batch;
}

// What the writer printed up to the moment it waits inside a save: the last save it reported done
// and the one under way (0 when it ended without stopping).
struct Said {
    qint64 acknowledged;
    qint64 inside = 0;
};

Said waitInsideASave(QProcess& writer, qint64 before) {
    Said said{before};
    QByteArray printed;
    while (said.inside == 0 && writer.waitForReadyRead(60000)) {
        printed += writer.readAllStandardOutput();
        for (const QByteArray& line : printed.split('\n')) {
            if (line.startsWith("saved ")) said.acknowledged = line.mid(6).toLongLong();
            if (line.startsWith("inside save ")) said.inside = line.mid(12).toLongLong();
        }
    }
    return said;
}

// scripts/stress runs this with hundreds of rounds (QUIRELO_CRASH_ROUNDS).
TEST(StoreCrashSafety, AKilledSaveLeavesTheStoreBeforeOrAfterIt) {
    const QString path = testing_support::currentHome().path() + "/Quirelo.krmrdb";
    {
        kit::data::Context context(data_tests::studioModel());
        ASSERT_TRUE(context.addStore(path));
    }
    // A connection that stays open keeps the checks below from writing the log back when they close,
    // so the log grows across rounds and the writer's own checkpoints come at any moment of a kill.
    sqlite3* keeper = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &keeper, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    std::mt19937 random(20240611);
    // A save writes some two hundred times: a kill lands anywhere in any of the next three.
    std::uniform_int_distribution<int> write(1, 600);
    qint64 batch = 0;
    const int rounds = qEnvironmentVariableIsSet("QUIRELO_CRASH_ROUNDS")
                           ? qEnvironmentVariableIntValue("QUIRELO_CRASH_ROUNDS")
                           : 20;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        writer.setProgram(QStringLiteral(STORE_CRASH_WRITER));
        writer.setArguments({path, QString::number(write(random))});
        writer.start();
        ASSERT_TRUE(writer.waitForStarted());
        const Said said = waitInsideASave(writer, batch);
        ASSERT_NE(said.inside, 0) << writer.readAllStandardError().toStdString();
        writer.kill(); // SIGKILL
        ASSERT_TRUE(writer.waitForFinished());

        ASSERT_EQ(integrityOf(path), "ok");
        const qint64 now = checkLedger(path);
        ASSERT_GE(now, said.acknowledged); // every save reported done is there
        ASSERT_LE(now, said.inside);       // and nothing of a save not yet made
        batch = now;
    }
    sqlite3_close(keeper);
}

} // namespace
