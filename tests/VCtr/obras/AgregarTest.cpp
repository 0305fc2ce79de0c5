#include "Answers.h"
#include "ImageFixtures.h"
#include "ObrasFixture.h"

#include "images/KRMCargador.h"
#include "shell/KRMConsolaWCtr.h"

#include "kit/bind/GridView.h"
#include "kit/data/Context.h"
#include "kit/ui/TabStack.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QFile>
#include <QSettings>
#include <QTest>

using obras_tests::Obras;
using testing_support::Answers;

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
        kit::data::Object* coleccion = s->matrizColecciones->selectedObjects().value(0);
        s->agregarObraTI->trigger();
        EXPECT_EQ(app.context().objects(QStringLiteral("Obras")).size(), antes + 1);
        EXPECT_EQ(s->obrasCV->numberOfItems(), enGrilla + 1);

        // The well's add: the own artist as author, the navigator's collection, and saved.
        auto* nueva = dynamic_cast<KRMObraMO*>(s->matrizObras->selectedObjects().value(0));
        ASSERT_NE(nueva, nullptr);
        EXPECT_EQ(nueva->toOne("autor_rel"), app.delegado().registroSoyYo());
        EXPECT_EQ(nueva->toOne("coleccion_rel"), QLatin1String(modo) == "Colecciones" ? coleccion : nullptr);
        EXPECT_FALSE(app.context().hasChanges());
        app.endEvent();
        EXPECT_EQ(app.context().undoManager()->undoActionName(), "Add Artwork");

        s->mostrarTodas();
        EXPECT_TRUE(s->agregarObraTI->isEnabled());
    }
}

} // namespace

// A new studio's photos come from a file chooser as they would from a drag: an empty well takes a
// double click, a well showing an artwork its context menu's item.
TEST_F(Obras, ChoosePhotoImportsAFileAsADropOnTheWell) {
    KRMObrasVCtr& s = seccion();
    s.mostrarTodas();
    ASSERT_TRUE(s.matrizObras->selectedObjects().isEmpty());
    const QString foto = obras_tests::jpeg("foto.jpg");
    {
        Answers respuestas;
        respuestas.openFiles({foto});
        QTest::mouseDClick(s.cargador, Qt::LeftButton);
        ASSERT_EQ(respuestas.shown(Answers::Step::Kind::OpenPanel).size(), 1u);
    }
    auto* nueva = dynamic_cast<KRMObraMO*>(s.matrizObras->selectedObjects().value(0));
    ASSERT_NE(nueva, nullptr);
    EXPECT_EQ(nueva->toOne("autor_rel"), yo());
    EXPECT_TRUE(QFile::exists(nueva->fotoNormalRuta()));
    EXPECT_FALSE(app.context().hasChanges());
    EXPECT_EQ(s.obrasCV->numberOfItems(), 1);
    app.endEvent();
    EXPECT_EQ(app.context().undoManager()->undoActionName(), "Add Artwork");

    // An artwork without a photo takes the chosen one; nothing is added.
    KRMObraMO* sinFoto = obra("sin foto");
    app.endEvent();
    s.matrizObras->setSelectedObjects({sinFoto});
    QAction* elegir = s.cargador->elegirFotoAccion();
    ASSERT_TRUE(s.cargador->actions().contains(elegir));
    EXPECT_EQ(s.cargador->contextMenuPolicy(), Qt::ActionsContextMenu);
    const QString heic = image_fixtures::saved(
        "IMG_0001.HEIC", image_fixtures::heic(image_fixtures::marked(QSize(400, 300), Qt::blue,
                                                                     QRect(0, 0, 200, 300), Qt::red)));
    {
        Answers respuestas;
        respuestas.openFiles({heic});
        elegir->trigger();
    }
    EXPECT_EQ(s.obrasCV->numberOfItems(), 2);
    EXPECT_TRUE(QFile::exists(sinFoto->fotoNormalRuta()));

    // A file that is no picture is explained, and a cancelled chooser changes nothing.
    const QString roto = image_fixtures::saved("roto.jpg", "no es una foto");
    {
        Answers respuestas;
        respuestas.openFiles({roto}).pressButton("OK").cancel();
        elegir->trigger();
        elegir->trigger();
        ASSERT_EQ(respuestas.shown(Answers::Step::Kind::Alert).size(), 1u);
        EXPECT_TRUE(respuestas.shown(Answers::Step::Kind::Alert).front().message.contains("roto.jpg"));
    }
    EXPECT_EQ(s.obrasCV->numberOfItems(), 2);
}
