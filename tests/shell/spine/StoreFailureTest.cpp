#include "Answers.h"
#include "StoreDamage.h"
#include "StudioApp.h"
#include "TempHome.h"

#include "shell/KRMBienvenidaWCtr.h"
#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMInicialDB.h"

#include "kit/data/Context.h"
#include "kit/ui/Panels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>

using testing_support::currentHome;
using testing_support::StudioApp;

namespace {

// In the child of a death test: tells the parent, through standard error, what the alert said.
class PrintingAnswerer : public kit::ui::Answerer {
public:
    int answerAlert(const kit::ui::Alert& alert, Presentation) override {
        // Line breaks become spaces, so the alert takes one line, and the buttons are joined with
        // a bar, as in [Quit|Move It Aside and Start Anew]. The expected patterns rely on this
        // layout.
        std::fprintf(stderr, "ALERT[%s][%s][%s]\n", qPrintable(alert.messageText),
                     qPrintable(QString(alert.informativeText).replace(u'\n', u' ')),
                     qPrintable(alert.buttons.join(u'|')));
        // Answer 0 stands for the first button, which is Quit in the alerts whose buttons are
        // checked here.
        return 0;
    }
    QString answerSavePanel(const kit::ui::SavePanelOptions&, Presentation) override { return {}; }
    QStringList answerOpenPanel(const kit::ui::OpenPanelOptions&) override { return {}; }
    std::optional<int> answerSheet(QDialog*) override { return 0; }
    std::optional<QString> answerPrintDialog(const QString&) override { return std::nullopt; }
    void openedUrl(const QUrl&) override {}
};

// Building the app is enough to open the store, so launch() is not needed. Called only inside
// EXPECT_EXIT: the answerer is installed in the child process and never in the parent. If the
// program did not exit, the function would return and the death test would fail.
void openTheStore() {
    PrintingAnswerer answerer;
    kit::ui::setAnswerer(&answerer);
    StudioApp app;
}

// An empty result stands for an empty file as well as for one that cannot be opened.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(StoreStackDeathTest, AFileWhereTheDataFolderShouldBeEndsTheProgramAndStaysUntouched) {
    const QString carpeta = currentHome().dataFolder();
    // Creates only the parent, leaving the data folder's own path free for a plain file.
    QDir().mkpath(currentHome().dataHome());
    QFile archivo(carpeta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write("not a folder");
    archivo.close();

    EXPECT_EXIT(openTheStore(), ::testing::ExitedWithCode(EXIT_FAILURE), "ALERT\\[.+\\]");
    EXPECT_EQ(contents(carpeta), "not a folder");
}

TEST(StoreStackDeathTest, AStoreThatIsNotOursIsPresentedAndLeftAlone) {
    QDir().mkpath(currentHome().dataFolder());
    const QString almacen = currentHome().dataFolder() + "/Quirelo.krmrdb";
    QFile archivo(almacen);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write("SQLite format 3 but not really");
    archivo.close();

    EXPECT_EXIT(openTheStore(), ::testing::ExitedWithCode(EXIT_FAILURE), "ALERT\\[.+\\]");
    EXPECT_EQ(contents(almacen), "SQLite format 3 but not really");
    // SQLite keeps its write-ahead log in a file with this suffix; finding one would mean the
    // foreign file had been put to use as a database.
    EXPECT_FALSE(QFile::exists(almacen + "-wal"));
}

namespace {

// Begins with a slash because it is appended directly to the data folder's path.
const QString kAlmacen = QStringLiteral("/Quirelo.krmrdb");

// A store of the program with a photo, then damaged where SQLite's check finds it: page 2 overwritten.
void almacenDanado() {
    {
        StudioApp app;
        app.launchAndSeed();
    }
    QFile archivo(currentHome().dataFolder() + kAlmacen);
    // ReadWrite keeps the existing content; WriteOnly alone would truncate the store.
    ASSERT_TRUE(archivo.open(QIODevice::ReadWrite));
    // SQLite numbers its pages from 1, so with pages of 4096 bytes page 2 starts at byte 4096. The
    // header on page 1 stays intact.
    archivo.seek(4096);
    archivo.write(QByteArray(64, '\x5a'));
}

// Creates missing folders first and replaces any earlier content. A failed ASSERT here leaves only
// this function; the calling test runs on.
void escribir(const QString& ruta, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(bytes);
}

// One way a store can be unusable: its name for the trace, the step that produces it, and words
// the alert must contain. Those words are used both inside a regular expression and as plain text,
// so they must not hold special characters.
struct Almacen {
    const char* que;
    std::function<void()> hacer;
    const char* dice;
};

const Almacen kAlmacenes[] = {
    {"an empty file", [] { escribir(currentHome().dataFolder() + kAlmacen, {}); }, "is empty"},
    {"a damaged store", almacenDanado, "is damaged"},
};

} // namespace

// The alert says what is wrong in plain words; quitting leaves the file as it was.
TEST(StoreStackDeathTest, AStoreThatCannotBeOpenedIsExplainedAndQuittingKeepsIt) {
    for (const Almacen& caso : kAlmacenes) {
        SCOPED_TRACE(caso.que);
        caso.hacer();
        const QByteArray antes = contents(currentHome().dataFolder() + kAlmacen);
        // [^]]* keeps the match within the second pair of brackets, so the words must be in the
        // informative text. The closing \n$ demands that nothing follows the alert on standard
        // error.
        EXPECT_EXIT(openTheStore(), ::testing::ExitedWithCode(EXIT_FAILURE),
                    std::string("ALERT\\[Quirelo cannot open your saved data.\\]\\[[^]]*") + caso.dice +
                        "[^]]*\\]\\[Quit\\|Move It Aside and Start Anew\\]\n$");
        EXPECT_EQ(contents(currentHome().dataFolder() + kAlmacen), antes);
        // The damaged case seeds a store of its own through StudioApp, which would otherwise stop
        // at the empty file left by the case before.
        QFile::remove(currentHome().dataFolder() + kAlmacen);
    }
}

// Moving the file aside keeps it byte for byte, with its photos, and the program starts as on its
// first day.
TEST(StoreStack, ADamagedStoreCanBeMovedAsideForANewOne) {
    for (const Almacen& caso : kAlmacenes) {
        SCOPED_TRACE(caso.que);
        caso.hacer();
        const QString carpeta = currentHome().dataFolder();
        escribir(carpeta + "/imagenes/krm 1 original.jpg", "a photo of the old store");
        const QByteArray antes = contents(carpeta + kAlmacen);
        const QStringList previos = QDir(carpeta).entryList({"Quirelo (set aside*"}, QDir::Files);
        {
            testing_support::Answers answers;
            answers.pressButton("Move It Aside and Start Anew");
            StudioApp app;
            app.launch();
            ASSERT_NE(app.delegado().inicialDB()->bienvenidaWCtr(), nullptr);
            EXPECT_TRUE(app.delegado().inicialDB()->bienvenidaWCtr()->window()->isVisible());
            EXPECT_TRUE(app.context().objects("Obras").isEmpty());
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_TRUE(answers.shown()[0].informative.contains(caso.dice));
            // SQLite's own words wait behind "Show Details", so the buttons stay on the screen.
            EXPECT_LE(answers.shown()[0].informative.count(u'\n'), 4);
            EXPECT_EQ(answers.shown()[0].detail.isEmpty(), QString(caso.dice) == "is empty");
        }
        QStringList apartados = QDir(carpeta).entryList({"Quirelo (set aside*).krmrdb"}, QDir::Files);
        for (const QString& previo : previos)
            apartados.removeAll(previo);
        ASSERT_EQ(apartados.size(), 1);
        EXPECT_EQ(contents(carpeta + u'/' + apartados[0]), antes);
        const QString fotos = carpeta + u'/' + apartados[0].chopped(7) + " imagenes/krm 1 original.jpg";
        EXPECT_EQ(contents(fotos), "a photo of the old store");
        EXPECT_FALSE(QFile::exists(carpeta + "/imagenes/krm 1 original.jpg"));
        QFile::remove(carpeta + kAlmacen);
        QDir(carpeta + "/imagenes").removeRecursively();
    }
}

// A store some other program is changing opens for reading only: the program says so and ends
// rather than lose every change at the next save.
TEST(StoreStackDeathTest, AStoreAnotherProgramIsChangingEndsTheLaunch) {
    // In this style the child is a fresh process that runs the test again from its start, instead
    // of a fork of this one. It therefore opens its own connections; SQLite does not allow an open
    // connection to be carried across a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        StudioApp app;
        app.launchAndSeed();
    }
    // Stays open until the end of the test, so the store is in use while openTheStore runs.
    kit::data::Context otro(kit::data::Model::load(":/Quirelo_DataModel.json"));
    ASSERT_TRUE(otro.addStore(currentHome().dataFolder() + kAlmacen));
    // Quit is the only button: a store in use is not damaged, so moving it aside is not offered.
    EXPECT_EXIT(openTheStore(), ::testing::ExitedWithCode(EXIT_FAILURE),
                "ALERT\\[Quirelo is already open.\\]\\[[^]]*could not be saved.\\]\\[Quit\\]\n$");
}

namespace {

QByteArray ejecutarSql(const QString& ruta, const char* sql, bool conservarRegistro = false) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &db), SQLITE_OK);
    if (conservarRegistro) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_stmt* sentencia = nullptr;
    QByteArray resultado;
    if (sqlite3_prepare_v2(db, sql, -1, &sentencia, nullptr) == SQLITE_OK)
        while (sqlite3_step(sentencia) == SQLITE_ROW)
            resultado += reinterpret_cast<const char*>(sqlite3_column_text(sentencia, 0)) + QByteArray("\n");
    sqlite3_finalize(sentencia);
    sqlite3_close(db);
    return resultado.trimmed();
}

int obrasGuardadas() {
    return ejecutarSql(currentHome().dataFolder() + kAlmacen, "SELECT count(*) FROM \"Obras\"").toInt();
}

// A first run, then `obras` artworks saved.
void almacenConObras(int obras) {
    StudioApp app;
    app.launchAndSeed();
    for (int i = 0; i < obras; ++i)
        app.context().insertNewObject("Obras")->setValue("nombre", QStringLiteral("Obra %1").arg(i));
    app.delegado().saveAction();
}

// The store with the log of an older copy of it beside: the copy taken after the first run, then
// changed by a connection that left its log behind.
void almacenConRegistroAjeno() {
    const QString almacen = currentHome().dataFolder() + kAlmacen;
    const QString antigua = currentHome().path() + "/antigua.krmrdb";
    almacenConObras(1);
    ASSERT_TRUE(QFile::copy(almacen, antigua));
    ejecutarSql(antigua, "DELETE FROM \"Obras\"", true);
    ASSERT_GT(QFileInfo(antigua + "-wal").size(), 0);
    {
        StudioApp app;
        app.launch();
        for (int i = 0; i < 299; ++i)
            app.context().insertNewObject("Obras")->setValue("nombre", QStringLiteral("Más %1").arg(i));
        app.delegado().saveAction();
    }
    ASSERT_FALSE(QFile::exists(almacen + "-wal"));
    ASSERT_TRUE(QFile::copy(antigua + "-wal", almacen + "-wal"));
}

} // namespace

// A log that is not the store's own is never read in silence: quitting leaves both as they were.
TEST(StoreStackDeathTest, AForeignLogIsExplainedAndQuittingKeepsItAndTheStore) {
    almacenConRegistroAjeno();
    const QString almacen = currentHome().dataFolder() + kAlmacen;
    const QByteArray archivo = contents(almacen);
    const QByteArray registro = contents(almacen + "-wal");
    EXPECT_EXIT(openTheStore(), ::testing::ExitedWithCode(EXIT_FAILURE),
                "ALERT\\[Your saved data has a log of changes beside it that is not its own.\\]"
                "\\[[^]]*Quirelo.krmrdb-wal[^]]*\\]\\[Quit\\|Open Without the Log\\]\n$");
    EXPECT_TRUE(contents(almacen) == archivo);
    EXPECT_TRUE(contents(almacen + "-wal") == registro);
}

// Opened without the foreign log, the store has every artwork it saved; the log is kept aside.
TEST(StoreStack, AForeignLogCanBeMovedAsideAndTheStoreOpensWhole) {
    almacenConRegistroAjeno();
    const QString carpeta = currentHome().dataFolder();
    const QByteArray registro = contents(carpeta + kAlmacen + "-wal");
    {
        testing_support::Answers answers;
        answers.pressButton("Open Without the Log");
        StudioApp app;
        app.launch();
        EXPECT_EQ(app.context().objects("Obras").size(), 300);
        EXPECT_TRUE(app.delegado().consolaWCtr()->window()->isVisible());
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].buttons, (QStringList{"Quit", "Open Without the Log"}));
    }
    const QStringList apartados = QDir(carpeta).entryList({"Quirelo (set aside*).krmrdb-wal"}, QDir::Files);
    ASSERT_EQ(apartados.size(), 1);
    EXPECT_TRUE(contents(carpeta + u'/' + apartados[0]) == registro);
    EXPECT_EQ(obrasGuardadas(), 300);
    EXPECT_EQ(ejecutarSql(carpeta + kAlmacen, "PRAGMA integrity_check"), "ok");

    // Once closed properly, the store opens again without a word.
    testing_support::Answers ninguna;
    StudioApp app;
    app.launch();
    EXPECT_EQ(app.context().objects("Obras").size(), 300);
}

// An index whose keys no longer match its table (a flipped bit SQLite's quick check does not see)
// is rebuilt before anything is written, and the user is told; the next save leaves a whole store.
TEST(StoreStack, ADamagedIndexIsRebuiltAndSaid) {
    almacenConObras(3);
    const QString almacen = currentHome().dataFolder() + kAlmacen;
    ASSERT_TRUE(testing_support::flipIndexKeyBit(almacen, "sqlite_autoindex_metadata_1"));
    ASSERT_EQ(ejecutarSql(almacen, "PRAGMA quick_check"), "ok");
    ASSERT_NE(ejecutarSql(almacen, "PRAGMA integrity_check"), "ok");
    {
        testing_support::Answers answers;
        answers.pressButton("OK");
        StudioApp app;
        app.launch();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, "Quirelo has repaired your saved data.");
        EXPECT_EQ(app.context().objects("Obras").size(), 3);
        app.context().insertNewObject("Obras")->setValue("nombre", QStringLiteral("Otra"));
        app.delegado().saveAction();
    }
    EXPECT_EQ(ejecutarSql(almacen, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(obrasGuardadas(), 4);
}

// The records cannot be read once the console shows (here a table went after the store was
// opened): the same alert offers to move the store aside, and the program goes on as on its first
// day; the store is kept whole beside the new one.
TEST(StoreStack, AStoreWhoseRecordsCannotBeReadCanBeMovedAsideForANewOne) {
    almacenConObras(3);
    const QString carpeta = currentHome().dataFolder();
    testing_support::Answers answers;
    answers.pressButton("Move It Aside and Start Anew");
    StudioApp app;
    ejecutarSql(carpeta + kAlmacen, "DROP TABLE \"Fletes\"");
    app.launch();

    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Quirelo cannot open your saved data.");
    EXPECT_TRUE(answers.shown()[0].informative.contains("is damaged"));
    EXPECT_EQ(answers.shown()[0].buttons, (QStringList{"Quit", "Move It Aside and Start Anew"}));
    ASSERT_NE(app.delegado().inicialDB()->bienvenidaWCtr(), nullptr);
    EXPECT_TRUE(app.delegado().inicialDB()->bienvenidaWCtr()->window()->isVisible());
    EXPECT_FALSE(app.delegado().consolaWCtr()->window()->isVisible());
    EXPECT_TRUE(app.context().objects("Obras").isEmpty());

    const QStringList apartados = QDir(carpeta).entryList({"Quirelo (set aside*).krmrdb"}, QDir::Files);
    ASSERT_EQ(apartados.size(), 1);
    EXPECT_EQ(ejecutarSql(carpeta + u'/' + apartados[0], "SELECT count(*) FROM \"Obras\"").toInt(), 3);
    EXPECT_EQ(obrasGuardadas(), 0);
}
