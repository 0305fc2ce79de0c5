#include "Answers.h"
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
