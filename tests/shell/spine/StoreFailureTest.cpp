/*
 * Covers a store that cannot be opened: a file in place of the data folder, a foreign file, an
 * empty or damaged store, and a store in use elsewhere. Where the program must end, openTheStore
 * runs in the child of a death test, and PrintingAnswerer writes the alert to standard error for
 * the parent to match. The parent then checks that the files were left as they were. The recovery
 * test runs in process instead, with a queued answer, because the program goes on with a new
 * store.
 */
#include "Answers.h"
#include "StudioApp.h"
#include "TempHome.h"

#include "shell/KRMBienvenidaWCtr.h"
#include "shell/KRMInicialDB.h"

#include "kit/data/Context.h"
#include "kit/ui/Panels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>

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
        // Files set aside by earlier cases stay in the folder; they are noted here and subtracted
        // below, so that only the new one counts.
        const QStringList previos = QDir(carpeta).entryList({"Quirelo (set aside*"}, QDir::Files);
        {
            testing_support::Answers answers;
            // Queued before the app is built, since opening the store is what raises the alert.
            answers.pressButton("Move It Aside and Start Anew");
            StudioApp app;
            app.launch();
            ASSERT_NE(app.delegado().inicialDB()->bienvenidaWCtr(), nullptr);
            EXPECT_TRUE(app.delegado().inicialDB()->bienvenidaWCtr()->window()->isVisible());
            EXPECT_TRUE(app.context().objects("Obras").isEmpty());
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_TRUE(answers.shown()[0].informative.contains(caso.dice));
        }
        QStringList apartados = QDir(carpeta).entryList({"Quirelo (set aside*).krmrdb"}, QDir::Files);
        for (const QString& previo : previos)
            apartados.removeAll(previo);
        ASSERT_EQ(apartados.size(), 1);
        EXPECT_EQ(contents(carpeta + u'/' + apartados[0]), antes);
        // chopped(7) drops the seven characters of ".krmrdb", so "Quirelo (set aside …).krmrdb"
        // leads to the folder "Quirelo (set aside …) imagenes", where the old photos should be.
        const QString fotos = carpeta + u'/' + apartados[0].chopped(7) + " imagenes/krm 1 original.jpg";
        EXPECT_EQ(contents(fotos), "a photo of the old store");
        EXPECT_FALSE(QFile::exists(carpeta + "/imagenes/krm 1 original.jpg"));
        // Clears the new store and its photo folder, so the next case starts without them.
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
