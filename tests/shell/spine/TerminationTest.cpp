#include "StudioApp.h"
#include "TempHome.h"

#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "Answers.h"

#include "kit/data/Context.h"

#include <QFile>
#include <gtest/gtest.h>

using kit::ui::TerminateReply;
using testing_support::Answers;
using testing_support::StudioApp;

namespace {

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
