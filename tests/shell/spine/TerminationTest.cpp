/*
 * Checks what happens to unsaved changes when the program is asked to quit. Without changes it
 * quits silently; with changes it saves first; if that save fails it shows the error and then asks
 * whether to quit anyway. The replies of applicationShouldTerminate are compared with the user's
 * choice, and the store file is read through a second context to see what was really saved. The
 * last test starts from closing the console window instead of calling the delegate.
 */
#include "StudioApp.h"
#include "TempHome.h"

#include "shell/KRMConsolaWCtr.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "Answers.h"
#include "FaultyVfs.h"

#include "kit/data/Context.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using kit::ui::TerminateReply;
using testing_support::Answers;
using testing_support::StudioApp;

namespace {

// Reads the name of the user's own contact from the file, past the app's context, where an unsaved
// change would show too. Returns an empty string when no contact is linked to the settings.
QString nombreEnDisco() {
    kit::data::Context lector(kit::data::Model::load(":/Quirelo_DataModel.json"));
    EXPECT_TRUE(lector.addStore(testing_support::currentHome().dataFolder() + "/Quirelo.krmrdb"));
    const auto yo =
        lector.fetch({"Contactos", kit::data::Predicate::parse("yo_configuracion_rel != Null"), {}, 0});
    return yo.isEmpty() ? QString() : yo.first()->value("nombre").toString();
}

} // namespace

TEST(Termination, WithoutChangesQuitsAtOnce) {
    StudioApp app;
    app.launchAndSeed();
    // No answer is queued, since none should be needed.
    Answers respuestas;
    EXPECT_EQ(app.delegado().applicationShouldTerminate(), TerminateReply::TerminateNow);
    EXPECT_TRUE(respuestas.shown().empty());
}

TEST(Termination, ChangesAreSavedBeforeQuitting) {
    StudioApp app;
    app.launchAndSeed();
    app.delegado().registroSoyYo()->setValue("nombre", QStringLiteral("Ana"));
    EXPECT_EQ(app.delegado().applicationShouldTerminate(), TerminateReply::TerminateNow);
    EXPECT_EQ(nombreEnDisco(), "Ana");
}

// A save that fails at quit: the error, then the choice between losing the changes and staying.
TEST(Termination, AFailedSaveLetsTheUserChoose) {
    struct Case {
        const char* button;
        TerminateReply reply;
    };
    for (const Case& c : {Case{"Quit anyway", TerminateReply::TerminateNow},
                          Case{"Cancel", TerminateReply::TerminateCancel}}) {
        SCOPED_TRACE(c.button);
        testing_support::FaultyVfs disco;
        StudioApp app;
        app.launchAndSeed();
        app.delegado().registroSoyYo()->setValue("nombre", QStringLiteral("Ana"));
        // Only now, after seeding and the edit, so that the first write to fail is the save at
        // quitting.
        disco.failWritesAfter(0);

        Answers respuestas;
        // Answers are used in order: OK closes the save error, then the button of this case
        // answers the question about quitting.
        respuestas.pressButton("OK").pressButton(c.button);
        EXPECT_EQ(app.delegado().applicationShouldTerminate(), c.reply);
        const auto alertas = respuestas.shown(Answers::Step::Kind::Alert);
        ASSERT_EQ(alertas.size(), 2u);
        EXPECT_EQ(alertas[0].message, "The changes could not be saved because the disk is full.");
        EXPECT_EQ(alertas[1].message, "Could not save changes while quitting. Quit anyway?");
        EXPECT_EQ(alertas[1].informative,
                  "Quitting now will lose any changes you have made since the last successful save");
        EXPECT_EQ(alertas[1].buttons, QStringList({"Quit anyway", "Cancel"}));
        // Holds for both choices: even quitting anyway does not discard the changes by itself.
        EXPECT_TRUE(app.context().hasChanges());

        // Writes are allowed again before a second context opens the store, so the simulated fault
        // cannot disturb the reading. The change to "Ana" must not have reached the file.
        disco.failWritesAfter(-1);
        EXPECT_NE(nombreEnDisco(), "Ana");
    }
}

// Closing the console asks to quit; a quit the user cancels brings the console back, so the program
// never runs on without a window.
TEST(Termination, ACancelledQuitAfterClosingTheConsoleShowsItAgain) {
    testing_support::FaultyVfs disco;
    StudioApp app;
    app.launchAndSeed();
    QWidget* consola = app.delegado().consolaWCtr()->window();
    ASSERT_TRUE(consola->isVisible());
    app.delegado().registroSoyYo()->setValue("nombre", QStringLiteral("Ana"));
    disco.failWritesAfter(0);

    Answers respuestas;
    respuestas.pressButton("OK").pressButton("Cancel");
    consola->close();
    // The alerts may come only once the event loop runs, so the test waits, running it for up to
    // five seconds. Both must have been answered before the console's return means anything.
    EXPECT_TRUE(QTest::qWaitFor([&] { return respuestas.shown().size() == 2; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return consola->isVisible(); }));
    EXPECT_TRUE(app.context().hasChanges());
    // The app still holds an unsaved change and is destroyed before the faulty disk, so the fault
    // is lifted first.
    disco.failWritesAfter(-1);
}
