#include "StudioApp.h"
#include "TempHome.h"

#include "kit/ui/Panels.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>

using testing_support::currentHome;
using testing_support::StudioApp;

namespace {

// In the child of a death test: tells the parent, through standard error, what the alert said.
class PrintingAnswerer : public kit::ui::Answerer {
public:
    int answerAlert(const kit::ui::Alert& alert, Presentation) override {
        std::fprintf(stderr, "ALERT[%s][%s]\n", qPrintable(alert.messageText),
                     qPrintable(alert.informativeText));
        return 0;
    }
    QString answerSavePanel(const kit::ui::SavePanelOptions&, Presentation) override { return {}; }
    QStringList answerOpenPanel(const kit::ui::OpenPanelOptions&) override { return {}; }
    std::optional<int> answerSheet(QDialog*) override { return 0; }
    std::optional<QString> answerPrintDialog(const QString&) override { return std::nullopt; }
    void openedUrl(const QUrl&) override {}
};

void openTheStore() {
    PrintingAnswerer answerer;
    kit::ui::setAnswerer(&answerer);
    StudioApp app;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(StoreStackDeathTest, AFileWhereTheDataFolderShouldBeEndsTheProgramAndStaysUntouched) {
    const QString carpeta = currentHome().dataFolder();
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
    EXPECT_FALSE(QFile::exists(almacen + "-wal"));
}
