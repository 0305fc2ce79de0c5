#include "ObrasFixture.h"

#include "shell/KRMConsolaWCtr.h"

#include "kit/bind/GridView.h"
#include "kit/data/Context.h"
#include "kit/ui/TabStack.h"

#include <QAction>
#include <QSettings>

namespace {

// A studio opened again after its first run: the console shows before the records are read, so
// the navigator's choice appears only once they have been.
TEST(PrimeraObra, TheToolbarsAddMakesTheFirstArtworkInEveryNavigatorMode) {
    {
        testing_support::StudioApp primera;
        primera.launchAndSeed();
    }
    for (const char* modo : {"Colecciones", "Artistas", "Todas"}) {
        SCOPED_TRACE(modo);
        QSettings().setValue("ModoPanelNavegador", QString::fromLatin1(modo));
        testing_support::StudioApp app;
        app.launch();
        KRMObrasVCtr* s = app.delegado().consolaWCtr()->obrasVCtr();
        ASSERT_EQ(s->panelNavegador->selectedIdentifier().toString(), QLatin1String(modo));
        EXPECT_TRUE(s->agregarObraTI->isEnabled());
        EXPECT_TRUE(s->agregarObraMenu->isEnabled());

        const int antes = int(app.context().objects(QStringLiteral("Obras")).size());
        const int enGrilla = s->obrasCV->numberOfItems();
        s->agregarObraTI->trigger();
        EXPECT_EQ(app.context().objects(QStringLiteral("Obras")).size(), antes + 1);
        EXPECT_EQ(s->obrasCV->numberOfItems(), enGrilla + 1);
        s->mostrarTodas();
        EXPECT_TRUE(s->agregarObraTI->isEnabled());
        app.delegado().saveAction();
    }
}

} // namespace
