#include "StudioModel.h"
#include "TempHome.h"

#include "kit/data/Context.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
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

// The last save the writer reported done, from what it printed before it was killed.
qint64 lastAcknowledged(QProcess& writer, qint64 before) {
    qint64 last = before;
    for (const QByteArray& line : writer.readAllStandardOutput().split('\n'))
        if (line.startsWith("saved ")) last = line.mid(6).toLongLong();
    return last;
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
    std::uniform_int_distribution<int> delay(0, 400);
    qint64 batch = 0;
    const int rounds = qEnvironmentVariableIsSet("QUIRELO_CRASH_ROUNDS")
                           ? qEnvironmentVariableIntValue("QUIRELO_CRASH_ROUNDS")
                           : 20;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        writer.setProgram(QStringLiteral(STORE_CRASH_WRITER));
        writer.setArguments({path});
        writer.start();
        ASSERT_TRUE(writer.waitForStarted());
        QThread::msleep(delay(random));
        ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
        writer.kill(); // SIGKILL
        ASSERT_TRUE(writer.waitForFinished());

        const qint64 acknowledged = lastAcknowledged(writer, batch);
        ASSERT_EQ(integrityOf(path), "ok");
        const qint64 now = checkLedger(path);
        ASSERT_GE(now, acknowledged); // every save reported done is there
        batch = now;
    }
    sqlite3_close(keeper);
    EXPECT_GT(batch, 20); // the kills came while saves were going on
}

} // namespace
