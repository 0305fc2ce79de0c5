/*
 * Checks that a failed save reaches the user in plain words. One test passes hand-made errors
 * straight to KRMErrorGuardado::alerta and compares the texts of the alert; the other makes a real
 * save fail through FaultyVfs and reads the alert shown. The first also gathers Qt's messages in a
 * static list, which it empties before its loop.
 */
#include "StudioApp.h"
#include "TempHome.h"

#include "shell/KRMErrorGuardado.h"
#include "store/KRMContactoMO.h"

#include "Answers.h"
#include "FaultyVfs.h"

#include "kit/data/Store.h"

#include <gtest/gtest.h>

using testing_support::Answers;
using testing_support::StudioApp;

namespace {

// The cases built here differ in the reason alone, so the wording of each alert can only come from
// that text.
kit::Error fallo(const char* razon) {
    return {kit::data::Store::errorDomain, kit::data::Store::SaveFailed, "The changes could not be saved.",
            razon};
}

// A Qt message handler is a plain function with no user data, so it reaches its list through this
// static.
QStringList& avisos() {
    static QStringList todos;
    return todos;
}

// Ignores the type, so even a debug message ends up in the list and fails the comparison with an
// empty one.
void guardarAviso(QtMsgType, const QMessageLogContext&, const QString& texto) {
    avisos() << texto;
}

} // namespace

// What failed and what to do, in words; the store's own text stays as the detail.
TEST(SaveErrors, SayWhatFailedAndWhatToDo) {
    struct Case {
        const char* razon;
        const char* mensaje;
        const char* consejo;
    };
    const Case casos[] = {
        {"database or disk is full", "The changes could not be saved because the disk is full.",
         "Free some space and save again."},
        {"disk I/O error", "The changes could not be saved because the disk could not be written.",
         "Check that the disk holding your data is connected and working, then save again."},
        {"attempt to write a readonly database",
         "The changes could not be saved because the data file cannot be written.",
         "Make sure you may write to the folder “/home/ana/.local/share/Quirelo”, then save again."},
        {"database is locked",
         "The changes could not be saved because another program is using the data file.",
         "Close the other program, or the other copy of Quirelo, and save again."},
        {"database disk image is malformed",
         "The changes could not be saved because the data file is damaged.",
         "Quit Quirelo and put back the data file from your latest backup."},
        {"FOREIGN KEY constraint failed", "The changes could not be saved.",
         "Your changes are still here. Try saving again."},
    };
    avisos().clear();
    const QtMessageHandler anterior = qInstallMessageHandler(guardarAviso);
    for (const Case& c : casos) {
        SCOPED_TRACE(c.razon);
        // Each case gets the folder, though only the read-only remedy shows it.
        const kit::ui::Alert alerta =
            KRMErrorGuardado::alerta(fallo(c.razon), "/home/ana/.local/share/Quirelo");
        EXPECT_EQ(alerta.messageText, c.mensaje);
        EXPECT_EQ(alerta.informativeText, c.consejo);
        EXPECT_EQ(alerta.detailedText, c.razon);
    }
    // The EXPECT checks above do not leave the test when they fail, so the earlier handler is put
    // back even then.
    qInstallMessageHandler(anterior);
    // A remedy that names no folder is never handed one (Qt would complain of a missing argument).
    EXPECT_EQ(avisos(), QStringList{});

    // Any other error is shown as it comes.
    const kit::Error otro{"kit.data", 1, "The changes could not be saved.", "No store is open."};
    const kit::ui::Alert alerta = KRMErrorGuardado::alerta(otro, "/tmp");
    EXPECT_EQ(alerta.messageText, otro.description);
    EXPECT_EQ(alerta.informativeText, otro.reason);
    EXPECT_TRUE(alerta.detailedText.isEmpty());
}

// File ▸ Save on a full disk: the plain words, and the changes still there to save later.
TEST(SaveErrors, ASaveOnAFullDiskSaysSoAndKeepsTheChanges) {
    // Declared before the app, so it exists when the store opens and outlives the app.
    testing_support::FaultyVfs disco;
    StudioApp app;
    app.launchAndSeed();
    app.delegado().registroSoyYo()->setValue("nombre", QStringLiteral("Ana"));
    // Set only after seeding, which has to write.
    disco.failWritesAfter(0);

    Answers respuestas;
    respuestas.pressButton("OK");
    app.delegado().saveAction();
    const auto alertas = respuestas.shown(Answers::Step::Kind::Alert);
    // Stops here on a wrong count, as alertas[0] is read next.
    ASSERT_EQ(alertas.size(), 1u);
    EXPECT_EQ(alertas[0].message + " " + alertas[0].informative,
              "The changes could not be saved because the disk is full. Free some space and save again.");
    EXPECT_EQ(alertas[0].detail, "database or disk is full");
    EXPECT_TRUE(app.context().hasChanges());

    disco.failWritesAfter(-1);
    // Nothing is edited in between, so this saves the change that the failed save kept.
    app.delegado().saveAction();
    EXPECT_FALSE(app.context().hasChanges());
}
