/*
 * Follows the program from its first launch to its second. A first launch shows only the welcome
 * window; leaving that window seeds the store, opens the console and enables what needs the
 * settings record. Later launches skip the welcome and read the saved records after the console
 * has painted. The tests look at the live controllers and, through a separate context, at the
 * store file, so they tell what is in memory from what was saved. Tests of a second launch close
 * the first app before they open another on the same store.
 */
#include "StudioApp.h"
#include "TempHome.h"

#include "shell/KRMBienvenidaWCtr.h"
#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMInicialDB.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>
#include <gtest/gtest.h>

using testing_support::currentHome;
using testing_support::StudioApp;

namespace {

// Reads the names in the controller's arranged order, so comparing the list checks sorting as well
// as content.
QStringList nombres(const kit::controllers::ArrayController* matriz) {
    QStringList resultado;
    for (kit::data::Object* registro : matriz->arrangedObjects())
        resultado << registro->value("nombre").toString();
    return resultado;
}

// How many records of each entity the store file holds, read by a context of its own.
QMap<QString, int> recordsOnDisk() {
    kit::data::Context lector(kit::data::Model::load(":/Quirelo_DataModel.json"));
    // A non-fatal check, since the fatal ASSERT macros only compile in functions that return void.
    EXPECT_TRUE(lector.addStore(currentHome().dataFolder() + "/Quirelo.krmrdb"));
    QMap<QString, int> cuenta;
    for (const char* entidad :
         {"Configuracion", "Contactos", "Colecciones", "Disciplina", "Tipo_pago", "Tipo_impuesto", "Fletes"})
        cuenta[entidad] = lector.objects(entidad).size();
    return cuenta;
}

} // namespace

TEST(Startup, FirstLaunchOpensTheWelcomeWindowOnly) {
    StudioApp app;
    // The limit is 20 once the app is built and 0 after launch, so this line has to come before
    // launch().
    EXPECT_EQ(app.context().undoManager()->levelsOfUndo(), 20);
    app.launch();

    // Counts launches across runs: 1 here, 2 in the second-launch test, which reads the same
    // settings after two apps.
    EXPECT_EQ(QSettings().value("Lanzamientos").toInt(), 1);
    EXPECT_TRUE(QFileInfo(currentHome().dataFolder() + "/imagenes").isDir());
    EXPECT_TRUE(QFileInfo::exists(currentHome().dataFolder() + "/Quirelo.krmrdb"));
    ASSERT_NE(app.delegado().inicialDB()->bienvenidaWCtr(), nullptr);
    EXPECT_TRUE(app.delegado().inicialDB()->bienvenidaWCtr()->window()->isVisible());
    // Asks whether the window is loaded instead of calling window(), so that the check does not
    // depend on the window existing.
    EXPECT_FALSE(app.delegado().consolaWCtr()->isWindowLoaded());
    EXPECT_EQ(app.context().undoManager()->levelsOfUndo(), 0);
}

// The two choices of the welcome window: whether the user is an artist, a gallery, or both.
struct SeedCase {
    bool artista, galeria;
};

class FirstRunSeeding : public ::testing::TestWithParam<SeedCase> {};

// Runs once for each SeedCase and checks the seeded records in memory, then in the file, then the
// windows.
TEST_P(FirstRunSeeding, FillsTheStoreAndOpensTheConsole) {
    const SeedCase caso = GetParam();
    StudioApp app;
    app.launchAndSeed(caso.artista, caso.galeria);
    KRMDelegado& delegado = app.delegado();

    KRMContactoMO* yo = delegado.registroSoyYo();
    ASSERT_NE(yo, nullptr);
    EXPECT_EQ(yo->value("nombre").toString(), "My first name");
    EXPECT_EQ(yo->value("apellido").toString(), "My last name");
    EXPECT_EQ(yo->value("artista").toBool(), caso.artista);
    EXPECT_EQ(yo->value("galeria").toBool(), caso.galeria);

    kit::data::Object* configuracion = delegado.matrizConfiguracion()->arrangedObjects().value(0);
    ASSERT_NE(configuracion, nullptr);
    // Record numbers follow the order of seeding: settings 0, the user's own contact 1, the first
    // collection 2. Creating any of them in another order would shift these numbers.
    EXPECT_EQ(configuracion->value("registroId").toInt(), 0);
    EXPECT_EQ(yo->value("registroId").toInt(), 1);
    EXPECT_EQ(delegado.matrizColeccionesMae()->arrangedObjects().value(0)->value("registroId").toInt(), 2);
    // The cast brings both sides to the same pointer type; the check is for the same object, not
    // for equal values.
    EXPECT_EQ(configuracion->toOne("soy_yo_rel"), static_cast<kit::data::Object*>(yo));

    EXPECT_EQ(nombres(delegado.matrizTipoPagoMae()),
              QStringList({"American Express", "Cash", "Check", "Master Card", "Other", "Paypal", "Visa"}));
    EXPECT_EQ(nombres(delegado.matrizFletesMae()), QStringList({"Federal Express", "Other", "UPS"}));
    EXPECT_TRUE(delegado.matrizTipoImpuestosMae()->arrangedObjects().value(0)->value("default").toBool());

    // Seeding must not be something the user can undo, nor leave the store with unsaved changes.
    EXPECT_FALSE(app.context().undoManager()->canUndo());
    EXPECT_FALSE(app.context().hasChanges());
    // The app is still open here, so these counts come from what it has already written, not from
    // a save on closing.
    const QMap<QString, int> enDisco = recordsOnDisk();
    EXPECT_EQ(enDisco["Configuracion"], 1);
    EXPECT_EQ(enDisco["Contactos"], 1);
    EXPECT_EQ(enDisco["Colecciones"], 1);
    EXPECT_EQ(enDisco["Disciplina"], 9);
    EXPECT_EQ(enDisco["Tipo_pago"], 7);
    EXPECT_EQ(enDisco["Tipo_impuesto"], 1);
    EXPECT_EQ(enDisco["Fletes"], 3);

    KRMConsolaWCtr* consola = delegado.consolaWCtr();
    ASSERT_TRUE(consola->isWindowLoaded());
    EXPECT_TRUE(consola->window()->isVisible());
    EXPECT_EQ(consola->window()->findChild<QLabel*>("tituloBarraLateralLb")->text(), "Artworks");
    EXPECT_FALSE(delegado.inicialDB()->bienvenidaWCtr()->window()->isVisible());
}

// Three of the four combinations; neither artist nor gallery is not among them.
INSTANTIATE_TEST_SUITE_P(Choices, FirstRunSeeding,
                         ::testing::Values(SeedCase{true, false}, SeedCase{false, true},
                                           SeedCase{true, true}));

TEST(Startup, TheWelcomeButtonSeedsOnce) {
    StudioApp app;
    app.launch();
    KRMBienvenidaWCtr* bienvenida = app.delegado().inicialDB()->bienvenidaWCtr();
    bienvenida->salir();
    // A second exit must find the seeding done: the counts stay at 1 settings record and 9
    // disciplines, not 2 and 18.
    bienvenida->salir();
    EXPECT_EQ(app.context().objects("Configuracion").size(), 1);
    EXPECT_EQ(app.context().objects("Disciplina").size(), 9);
}

// Windows that insert records would hand out the settings record's photo number before it exists.
TEST(Startup, ActionsThatNeedTheSettingsRecordWaitForIt) {
    StudioApp app;
    app.launch();
    auto* ventana = qobject_cast<QMainWindow*>(app.delegado().consolaWCtr()->window());
    ASSERT_NE(ventana, nullptr);
    QAction* consola = nullptr;
    // findChildren also searches submenus. There is no break, so the last action with this text is
    // the one kept.
    for (QAction* accion : ventana->menuBar()->findChildren<QAction*>())
        if (accion->text() == "Console") consola = accion;
    ASSERT_NE(consola, nullptr);
    EXPECT_FALSE(consola->isEnabled());

    // The same window and action are used before and after seeding, so the action has to be
    // enabled in place, without a new launch.
    app.delegado().inicialDB()->bienvenidaWCtr()->salir();
    EXPECT_TRUE(consola->isEnabled());
}

TEST(Startup, SecondLaunchOpensTheConsoleWithSortedLists) {
    {
        // The inner scope destroys the first app, and with it its hold on the store, before the
        // second one opens the same file.
        StudioApp primera;
        primera.launchAndSeed();
    }
    StudioApp app;
    app.launch();
    KRMDelegado& delegado = app.delegado();

    EXPECT_EQ(QSettings().value("Lanzamientos").toInt(), 2);
    // No welcome window is created at all when the store already has its records.
    EXPECT_EQ(delegado.inicialDB()->bienvenidaWCtr(), nullptr);
    EXPECT_TRUE(delegado.consolaWCtr()->window()->isVisible());
    EXPECT_EQ(nombres(delegado.matrizDisciplinasMae()),
              QStringList({"Digital Art", "Drawing", "Installation", "Object", "Other", "Painting",
                           "Photography", "Printmaking", "Sculpture"}));
    // Checks the sort key itself, since a single contact could not show an order.
    EXPECT_EQ(delegado.matrizContactosMae()->sortDescriptors().value(0).keyPath, "nombreCompleto");
    EXPECT_FALSE(app.context().undoManager()->canUndo());
}

// The console paints before the records are read, saying so and with its sections out of use; once
// they are read it shows the artworks sorted.
TEST(Startup, TheConsolePaintsBeforeTheRecordsAreRead) {
    {
        StudioApp primera;
        primera.launchAndSeed();
        // Inserted out of order on purpose, so that the sorted list expected at the end cannot
        // come from insertion order.
        for (const char* nombre : {"Marina", "Adobe", "Zócalo", "Bruma"})
            primera.context().insertNewObject("Obras")->setValue("nombre", QString::fromUtf8(nombre));
        primera.delegado().saveAction();
    }
    StudioApp app;
    // Building the app leaves the load pending; the records are read during launch().
    ASSERT_TRUE(app.delegado().managedObjectContext()->isLoadPending());
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();

    // Records what the console looks like at its first paint, a moment that is over by the time
    // launch() returns. It overrides one virtual method and has no signals or slots, so a local
    // class without Q_OBJECT will do.
    struct AlPintar : QObject {
        KRMConsolaWCtr* consola;
        kit::data::Context* contexto;
        int pinturas = 0;
        bool leyendo = false, avisa = false, seccionesInactivas = false;
        bool eventFilter(QObject*, QEvent* event) override {
            // The counter moves only on paint events, because && stops at the first false. The
            // first paint sees 0 and takes the readings; later ones see 1, 2 and so on and only
            // add to the count.
            if (event->type() == QEvent::Paint && pinturas++ == 0) {
                leyendo = contexto->isLoadPending();
                auto* aviso = consola->window()->findChild<QLabel*>("cargandoLb");
                // The label may not be there, so the pointer is tested before it is used.
                avisa = aviso && aviso->isVisible() && !aviso->text().isEmpty();
                seccionesInactivas = !consola->window()->findChild<QWidget*>("obrasBtn")->isEnabled();
            }
            // False passes the event on, so the window still paints as usual.
            return false;
        }
    } alPintar;
    alPintar.consola = consola;
    alPintar.contexto = app.delegado().managedObjectContext();
    // Installed before launch() so that the first paint is not missed. A filter sees the events of
    // the window itself, not those of its child widgets.
    consola->window()->installEventFilter(&alPintar);
    app.launch();
    consola->window()->removeEventFilter(&alPintar);

    // Without a paint the three flags would keep their initial false and say nothing about the
    // console, so this is checked first.
    ASSERT_GT(alPintar.pinturas, 0);
    EXPECT_TRUE(alPintar.leyendo);
    EXPECT_TRUE(alPintar.avisa);
    EXPECT_TRUE(alPintar.seccionesInactivas);

    EXPECT_FALSE(app.context().isLoadPending());
    EXPECT_FALSE(consola->cargando());
    // The notice must be gone from the window, not merely hidden: findChild finds hidden children
    // too.
    EXPECT_EQ(consola->window()->findChild<QLabel*>("cargandoLb"), nullptr);
    EXPECT_TRUE(consola->window()->findChild<QWidget*>("obrasBtn")->isEnabled());
    EXPECT_EQ(consola->window()->findChild<QLabel*>("tituloBarraLateralLb")->text(), "Artworks");
    EXPECT_EQ(nombres(app.delegado().matrizObrasMae()), QStringList({"Adobe", "Bruma", "Marina", "Zócalo"}));
    EXPECT_EQ(app.delegado().matrizConfiguracion()->arrangedObjects().size(), 1);
    EXPECT_FALSE(app.context().undoManager()->canUndo());
}
