#include "StudioApp.h"
#include "TempHome.h"

#include "kit/ui/Panels.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

using testing_support::currentHome;
using testing_support::StudioApp;

namespace {

// In the child of a death test: presses the button of that title on every alert, the last button
// when there is none, and tells the parent through standard error what each alert said.
class Pressing : public kit::ui::Answerer {
public:
    explicit Pressing(QString boton)
        : boton_(std::move(boton)) {}
    int answerAlert(const kit::ui::Alert& alert, Presentation) override {
        std::fprintf(stderr, "ALERT[%s][%s][%s]\n", qPrintable(alert.messageText),
                     qPrintable(QString(alert.informativeText).replace(u'\n', u' ')),
                     qPrintable(alert.buttons.join(u'|')));
        const auto elegido = alert.buttons.indexOf(boton_);
        return elegido >= 0 ? int(elegido) : int(alert.buttons.size()) - 1;
    }
    QString answerSavePanel(const kit::ui::SavePanelOptions&, Presentation) override { return {}; }
    QStringList answerOpenPanel(const kit::ui::OpenPanelOptions&) override { return {}; }
    std::optional<int> answerSheet(QDialog*) override { return 0; }
    std::optional<QString> answerPrintDialog(const QString&) override { return std::nullopt; }
    void openedUrl(const QUrl&) override {}

private:
    QString boton_;
};

void abrirPulsando(const QString& boton) {
    Pressing pulsa(boton);
    kit::ui::setAnswerer(&pulsa);
    StudioApp app;
}

QString almacen() {
    return currentHome().dataFolder() + QStringLiteral("/Quirelo.krmrdb");
}

QByteArray contenido(const QString& ruta) {
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

void escribir(const QString& ruta, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(bytes);
}

// A store of the program whose model fingerprint is another version's.
void almacenDeOtraVersion() {
    {
        StudioApp app;
        app.launchAndSeed();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(almacen()).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE metadata SET value = 'another' WHERE key = 'fingerprint'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

// Each way the store can fail to open is said in the user's words, and quitting leaves every file as
// it was.
TEST(StoreOpeningDeathTest, EachFailureIsExplainedAndQuittingKeepsTheFiles) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Caso {
        const char* que;
        void (*hacer)();
        const char* alerta; // the alert, as the child prints it
    };
    const Caso casos[] = {
        {"no data folder can be made",
         [] {
             QDir(currentHome().dataHome()).removeRecursively();
             escribir(currentHome().dataHome(), "a file where the folder goes");
         },
         "ALERT\\[The folder “Quirelo” couldn’t be opened because there is no such folder.\\]"},
        {"a folder where the store goes", [] { QDir().mkpath(almacen() + "/dentro"); },
         "ALERT\\[Quirelo cannot open your saved data.\\]\\[[^]]+\\]\\[Quit\\]\n$"},
        {"another version's store", almacenDeOtraVersion,
         "ALERT\\[Quirelo cannot open your saved data.\\]\\[[^]]*was made by another version of "
         "Quirelo.[^]]*\\]\\[Quit\\|Move It Aside and Start Anew\\]\n$"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        caso.hacer();
        const QByteArray antes = contenido(almacen());
        EXPECT_EXIT(abrirPulsando(QStringLiteral("Quit")), ::testing::ExitedWithCode(EXIT_FAILURE),
                    caso.alerta);
        EXPECT_EQ(contenido(almacen()), antes);
        QFile::remove(currentHome().dataHome());
        QDir(currentHome().dataFolder()).removeRecursively();
    }
}

// When the file cannot be moved aside, what did move comes back: the store stays where it was, whole,
// and the program ends saying so.
TEST(StoreOpeningDeathTest, AStoreThatCannotBeMovedAsideStaysWhereItWas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    escribir(almacen(), {});
    escribir(almacen() + "-journal", "the journal of the empty store");
    // The journal's new name is taken by a folder for the next ten minutes, longer than a test may
    // run, whatever second the move comes.
    const QDateTime ahora = QDateTime::currentDateTime();
    for (int segundo = 0; segundo < 600; ++segundo) {
        const QString fecha = ahora.addSecs(segundo).toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
        QDir().mkpath(currentHome().dataFolder() +
                      QStringLiteral("/Quirelo (set aside %1).krmrdb-journal/ocupado").arg(fecha));
    }
    EXPECT_EXIT(abrirPulsando(QStringLiteral("Move It Aside and Start Anew")),
                ::testing::ExitedWithCode(EXIT_FAILURE),
                "ALERT\\[The file of your saved data could not be moved aside.\\]\\[It is left as it "
                "was, in “[^]]+”.\\]\\[OK\\]\n$");
    EXPECT_TRUE(QFileInfo(almacen()).isFile());
    EXPECT_EQ(contenido(almacen() + "-journal"), "the journal of the empty store");
    EXPECT_TRUE(
        QDir(currentHome().dataFolder()).entryList({"Quirelo (set aside*).krmrdb"}, QDir::Files).isEmpty());
}
