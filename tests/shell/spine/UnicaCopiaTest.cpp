#include "Answers.h"
#include "DiskLimit.h"
#include "StudioApp.h"
#include "TempHome.h"

#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMUnicaCopia.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::currentHome;
using testing_support::StudioApp;

// A second launch finds the first running: it asks it to come forward and goes.
TEST(UnicaCopia, ASecondLaunchBringsTheRunningCopyForward) {
    StudioApp app;
    app.launchAndSeed();
    auto primera = KRMUnicaCopia::tomar(app.delegado());
    ASSERT_NE(primera, nullptr);
    QWidget* consola = app.delegado().consolaWCtr()->window();
    consola->hide();

    KRMDelegado otro;
    EXPECT_EQ(KRMUnicaCopia::tomar(otro), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return consola->isVisible(); }, 5000));

    // Once the first copy is gone, the next launch is the running one.
    primera.reset();
    EXPECT_NE(KRMUnicaCopia::tomar(otro), nullptr);
}

// A copy that holds the lock but does not answer (still starting, or on another computer): the
// launch says so and goes, without opening the store.
TEST(UnicaCopia, ALaunchThatGetsNoAnswerSaysWhy) {
    KRMDelegado delegado;
    QDir().mkpath(delegado.applicationSupportFolder());
    QLockFile otra(delegado.applicationSupportFolder() + "/Quirelo.lock");
    ASSERT_TRUE(otra.tryLock(0));
    testing_support::Answers answers;
    answers.pressButton("Quit");
    EXPECT_EQ(KRMUnicaCopia::tomar(delegado), nullptr);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Quirelo is already open.");
    EXPECT_TRUE(answers.shown()[0].informative.contains(otra.fileName()));
    EXPECT_FALSE(QFileInfo::exists(delegado.applicationSupportFolder() + "/Quirelo.krmrdb"));
}

// The program itself, twice at once: the second ends at once with success, the first runs on.
TEST(UnicaCopia, TheProgramRunsOnceAtATime) {
    QProcess primera;
    primera.start(QStringLiteral(QUIRELO_PROGRAM), {});
    ASSERT_TRUE(primera.waitForStarted());
    const QString candado = currentHome().dataFolder() + "/Quirelo.lock";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QFileInfo::exists(candado) &&
                   QFileInfo::exists(currentHome().dataFolder() + "/Quirelo.krmrdb");
        },
        20000));

    QProcess segunda;
    segunda.start(QStringLiteral(QUIRELO_PROGRAM), {});
    ASSERT_TRUE(segunda.waitForFinished(20000));
    EXPECT_EQ(segunda.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segunda.exitCode(), 0);
    EXPECT_EQ(primera.state(), QProcess::Running);

    primera.terminate();
    if (!primera.waitForFinished(10000)) {
        primera.kill();
        primera.waitForFinished();
    }
}

namespace {

// While it lives the data folder may not be written: its permissions say so and, for root, whom
// permissions do not stop, this thread takes an ordinary user's rights on files.
class CarpetaSinEscritura {
public:
    explicit CarpetaSinEscritura(const QString& carpeta)
        : carpeta_(carpeta) {
        // The folders above it must let that user through.
        for (QString arriba = carpeta; arriba.startsWith(currentHome().path());
             arriba = QFileInfo(arriba).path())
            ::chmod(QFile::encodeName(arriba).constData(), 0755);
        ::chmod(QFile::encodeName(carpeta).constData(), 0555);
        if (::geteuid() == 0) ::setfsuid(65534);
    }
    ~CarpetaSinEscritura() {
        if (::geteuid() == 0) ::setfsuid(0);
        ::chmod(QFile::encodeName(carpeta_).constData(), 0755);
    }

private:
    QString carpeta_;
};

} // namespace

// A data folder that cannot be written is not another copy: the launch says what is wrong and
// leaves nothing behind.
TEST(UnicaCopia, AFullDiskOrAReadOnlyFolderIsSaidForWhatItIs) {
    const struct {
        const char* que;
        std::function<std::shared_ptr<void>(const QString& carpeta)> hacer;
        const char* dice;
    } casos[] = {
        {"a full disk", [](const QString&) { return std::make_shared<testing_support::DiskLimit>(0); },
         "the disk that holds it may be full"},
        {"a read-only folder",
         [](const QString& carpeta) { return std::make_shared<CarpetaSinEscritura>(carpeta); },
         "cannot be written to"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.que);
        KRMDelegado delegado;
        const QString carpeta = delegado.applicationSupportFolder();
        ASSERT_TRUE(QDir().mkpath(carpeta));
        testing_support::Answers answers;
        answers.pressButton("Quit");
        {
            const auto falla = caso.hacer(carpeta);
            EXPECT_EQ(KRMUnicaCopia::tomar(delegado), nullptr);
        }
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].message, "Quirelo cannot open your saved data.");
        EXPECT_TRUE(answers.shown()[0].informative.contains(caso.dice))
            << qPrintable(answers.shown()[0].informative);
        EXPECT_TRUE(answers.shown()[0].informative.contains(carpeta));
        EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{});
    }
}
