/*
 * Drives the program's console window through its delegate and checks what the user would see: the
 * section title, the visible toolbar, the lit button, the focus mark, the alerts for links, and
 * the line printed by the automatic update check. Each test builds its own StudioApp, and those
 * that need a window call launchAndSeed before asking the console for it. Widgets are found by
 * object name, so renaming one in the interface breaks the lookup here. Answers and the kit clock
 * stand in for the desktop and the time, and both have to be set up before the action under test
 * runs.
 */
#include "StudioApp.h"

#include "shell/KRMBundle.h"
#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMSeccionVCtr.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "Answers.h"

#include "kit/core/Clock.h"
#include "kit/ui/UndoMenuActions.h"

#include "BuildSettings.h"

#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using testing_support::StudioApp;

namespace {

// Only direct children of the window count, so a toolbar nested inside a section's own view is
// left out. isVisibleTo asks whether the bar would show if the window did, which gives the same
// answer while the window itself is hidden. Comparing the result with a one-element list proves
// both that the right bar shows and that the others are hidden.
QList<QToolBar*> visibleToolbars(QWidget* ventana) {
    QList<QToolBar*> visibles;
    for (QToolBar* barra : ventana->findChildren<QToolBar*>())
        if (barra->isVisibleTo(ventana) && barra->parentWidget() == ventana) visibles << barra;
    return visibles;
}

} // namespace

TEST(Console, ShowsOneSectionAtATimeWithItsToolbar) {
    StudioApp app;
    app.launchAndSeed();
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    QWidget* ventana = consola->window();
    auto* titulo = ventana->findChild<QLabel*>("tituloBarraLateralLb");
    auto* pila = ventana->findChild<QStackedWidget*>("pila");

    // Nothing has been opened yet, so the next check also fixes artworks as the section shown
    // right after launch. The pointer is kept to prove later that coming back reuses this
    // controller instead of building another.
    KRMSeccionVCtr* obras = consola->obrasVCtr();
    EXPECT_EQ(visibleToolbars(ventana), QList<QToolBar*>{obras->toolbar()});

    consola->mostrarColecciones();
    EXPECT_EQ(titulo->text(), "Collections");
    EXPECT_EQ(pila->currentWidget(), consola->coleccionesVCtr()->view());
    EXPECT_EQ(visibleToolbars(ventana), QList<QToolBar*>{consola->coleccionesVCtr()->toolbar()});

    consola->mostrarObras();
    EXPECT_EQ(consola->obrasVCtr(), obras);
    EXPECT_EQ(pila->currentWidget(), obras->view());
    EXPECT_EQ(titulo->text(), "Artworks");
    EXPECT_EQ(visibleToolbars(ventana), QList<QToolBar*>{obras->toolbar()});
}

TEST(Console, EverySectionHasItsTitle) {
    StudioApp app;
    app.launchAndSeed();
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    auto* titulo = consola->window()->findChild<QLabel*>("tituloBarraLateralLb");
    // Pointers to member functions let one loop open every section in the table; a new section
    // needs a row here to have its title checked.
    const std::pair<void (KRMConsolaWCtr::*)(), const char*> secciones[] = {
        {&KRMConsolaWCtr::mostrarObras, "Artworks"},
        {&KRMConsolaWCtr::mostrarColecciones, "Collections"},
        {&KRMConsolaWCtr::mostrarContactos, "Contacts"},
        {&KRMConsolaWCtr::mostrarConcursos, "Contests"},
        {&KRMConsolaWCtr::mostrarMuestras, "Exhibitions"},
        {&KRMConsolaWCtr::mostrarPrensa, "Press"},
        {&KRMConsolaWCtr::mostrarContratos, "Contracts"},
        {&KRMConsolaWCtr::mostrarVentas, "Sales"},
        {&KRMConsolaWCtr::mostrarMuseo, "Museum"},
    };
    for (const auto& [mostrar, texto] : secciones) {
        (consola->*mostrar)();
        EXPECT_EQ(titulo->text(), texto);
    }
}

// The open section's button is lit (its "…Luz" image, checked); the others show their plain image.
TEST(Console, TheOpenSectionsButtonIsLit) {
    StudioApp app;
    app.launchAndSeed();
    KRMConsolaWCtr* consola = app.delegado().consolaWCtr();
    QWidget* ventana = consola->window();
    EXPECT_EQ(ventana->windowTitle(), "Quirelo");
    EXPECT_EQ(ventana->accessibleName(), "Quirelo");

    // Object name of the button and base name of its bundle image; "Obras" stands for the plain
    // image and "ObrasLuz" for the lit one.
    struct Boton {
        const char* nombre;
        const char* imagen;
    };
    const Boton botones[] = {
        {"obrasBtn", "Obras"},         {"coleccionesBtn", "Colecciones"}, {"contactosBtn", "Contactos"},
        {"concursosBtn", "Concursos"}, {"muestrasBtn", "Muestras"},       {"prensaBtn", "Prensa"},
        {"contratosBtn", "Contratos"}, {"ventasBtn", "Ventas"},
    };
    // QImage equality looks at format as well as pixels, so the icon and the bundle image are both
    // brought to the same format before they are compared.
    const auto imagenDe = [](const QPushButton* boton) {
        return boton->icon()
            .pixmap(QSize(64, 64))
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const auto delBundle = [](const QString& nombre) {
        return KRMBundle::imagenNombrada(nombre).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    // Each button in turn, clicked; then the museum, which has no button.
    for (const Boton* abierto = std::begin(botones); abierto <= std::end(botones); ++abierto) {
        const bool museo = abierto == std::end(botones);
        SCOPED_TRACE(museo ? "museum" : abierto->nombre);
        if (museo)
            consola->mostrarMuseo();
        else
            QTest::mouseClick(ventana->findChild<QPushButton*>(abierto->nombre), Qt::LeftButton);
        // All eight buttons are checked after each click, so a button that stays lit once another
        // section opens fails too.
        for (const Boton& b : botones) {
            auto* boton = ventana->findChild<QPushButton*>(b.nombre);
            ASSERT_NE(boton, nullptr);
            // Identity is decided by address. In the museum round no element has that address, so
            // every button must be unchecked and plain.
            const bool luz = &b == abierto;
            EXPECT_EQ(boton->isChecked(), luz) << b.nombre;
            EXPECT_EQ(imagenDe(boton), delBundle(luz ? QString(b.imagen) + "Luz" : b.imagen)) << b.nombre;
        }
    }
}

// A button reached with the keyboard shows that it has the focus.
TEST(Console, TheFocusedButtonIsVisiblyFocused) {
    StudioApp app;
    app.launchAndSeed();
    QWidget* ventana = app.delegado().consolaWCtr()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana));
    auto* boton = ventana->findChild<QPushButton*>("prensaBtn");
    // The unfocused picture has to be taken before setFocus, since it is the baseline for the
    // comparison below.
    const QImage sinFoco = boton->grab().toImage();
    boton->setFocus(Qt::TabFocusReason);
    // Stops here if the focus was not obtained, so that an inactive window is not mistaken for a
    // button that draws no focus mark.
    ASSERT_TRUE(boton->hasFocus());
    EXPECT_NE(boton->grab().toImage(), sinFoco);
    // Its label starts where the other labels start.
    auto* otro = ventana->findChild<QPushButton*>("coleccionesBtn");
    EXPECT_EQ(boton->geometry().left(), otro->geometry().left());
    EXPECT_EQ(boton->width(), otro->width());

    // Screenshots are optional: with the variable unset or empty, nothing is written to disk.
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (!carpeta.isEmpty()) {
        QDir().mkpath(carpeta);
        app.delegado().consolaWCtr()->mostrarColecciones();
        EXPECT_TRUE(ventana->grab().save(carpeta + "/console.png"));
    }
}

TEST(Console, SupportMailGoesToTheSupportAddress) {
    StudioApp app;
    testing_support::Answers respuestas;
    app.delegado().abrirVentanaCuentenos();
    // The list holds only the URLs opened since respuestas was created, hence its creation before
    // the call.
    const auto abiertas = respuestas.shown(testing_support::Answers::Step::Kind::OpenUrl);
    ASSERT_EQ(abiertas.size(), 1u);
    EXPECT_EQ(abiertas[0].url.scheme(), "mailto");
    EXPECT_TRUE(abiertas[0].url.toString(QUrl::FullyDecoded).contains("subject=Veltrosa support"));
    // Starting the mail must not load the console window as a side effect; this test never
    // launches the program, so nothing else would have loaded it.
    EXPECT_FALSE(app.delegado().consolaWCtr()->isWindowLoaded());
}

// With no browser and no mail program, each Help link says so and offers its address to copy.
TEST(Console, HelpLinksThatNothingCanOpenSayItAloud) {
    struct Case {
        void (KRMDelegado::*accion)();
        const char* mensaje;
        const char* direccion;
    };
    const Case casos[] = {
        {&KRMDelegado::irAQuireloWebPage, "No web browser could open the Quirelo web page.", build::webPage},
        {&KRMDelegado::irAFacebook, "No web browser could open the Quirelo page on Facebook.",
         build::socialPage},
        {&KRMDelegado::abrirVentanaCuentenos, "No mail program could start the e-mail to Quirelo support.",
         build::supportEmail},
    };
    StudioApp app;
    for (const Case& caso : casos) {
        SCOPED_TRACE(caso.mensaje);
        // Fresh for each case, so the count of one alert below covers this case alone. The button
        // press is scripted before the action because the alert is answered while the action runs.
        testing_support::Answers respuestas;
        respuestas.desktopCannotOpenUrls().pressButton("Copy Address");
        (app.delegado().*caso.accion)();
        const auto alertas = respuestas.shown(testing_support::Answers::Step::Kind::Alert);
        ASSERT_EQ(alertas.size(), 1u);
        EXPECT_EQ(alertas[0].message, caso.mensaje);
        EXPECT_EQ(alertas[0].informative, caso.direccion);
        EXPECT_TRUE(alertas[0].selectableText);
        // The address copied must be the very one the alert displayed.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), caso.direccion);
    }
}

// One row of the update check: the two stored settings, where an empty optional means the value is
// not set, and whether the check must print its line.
struct AutoupdateCase {
    const char* name;
    std::optional<bool> autoactualiza;
    std::optional<qint64> edadEnSegundos; // age of the stamp; none: no stamp
    bool escribe;
};

// A day is 86400 seconds. An age of 86400 is not more than a day, so nothing is printed; 86401 is,
// so the line appears. The rows with the switch absent or off use 200000, well past a day, so that
// only the switch can hold the check back.
const AutoupdateCase kAutoupdateCases[] = {
    {"switch absent", std::nullopt, 200000, false}, {"switch off", false, 200000, false},
    {"no stamp", true, std::nullopt, false},        {"exactly one day", true, 86400, false},
    {"one day and a second", true, 86401, true},
};

TEST(Console, AutomaticUpdateCheckComparesStrictlyWithOneDay) {
    StudioApp app;
    app.launchAndSeed();
    const QDateTime ahora = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    kit::Clock::setNow(ahora);
    // value(0) gives a null pointer when nothing is selected, which the assertion below turns into
    // a clear failure.
    kit::data::Object* configuracion = app.delegado().matrizConfiguracion()->selectedObjects().value(0);
    ASSERT_NE(configuracion, nullptr);
    for (const AutoupdateCase& caso : kAutoupdateCases) {
        SCOPED_TRACE(caso.name);
        // The cases share one settings record, so both values are written every time; a null
        // QVariant clears what the previous case left.
        configuracion->setValue("autoactualiza",
                                caso.autoactualiza ? QVariant(*caso.autoactualiza) : QVariant());
        // The stamp is counted back from the pinned time: for 86401 it is 1800000000 - 86401 =
        // 1799913599.
        configuracion->setValue("autoactualizaFecha", caso.edadEnSegundos
                                                          ? QVariant(ahora.addSecs(-*caso.edadEnSegundos))
                                                          : QVariant());
        // Capture wraps just the one call, so output from the setup cannot be taken for the
        // check's own.
        testing::internal::CaptureStdout();
        app.delegado().consolaWCtr()->dispararAutoupdate();
        const std::string salida = testing::internal::GetCapturedStdout();
        EXPECT_EQ(salida == "colocar esto\n", caso.escribe) << salida;
    }
    // A null time replaces the pinned one, so later tests in this process do not inherit it.
    kit::Clock::setNow({});
}

// The Edit menu's undo helper follows the event loop; once the program that made it is gone, the
// loop must not reach it any more.
TEST(Console, TheUndoMenuHelperGoesWithTheProgram) {
    // QPointer turns null by itself when its object is deleted, so it can still be asked after the
    // scope below has destroyed the program.
    QPointer<kit::ui::UndoMenuActions> ayudante;
    {
        testing_support::StudioApp app;
        app.launchAndSeed();
        QWidget* consola = app.delegado().consolaWCtr()->window();
        ayudante = consola->findChild<kit::ui::UndoMenuActions*>();
        ASSERT_TRUE(ayudante);
    }
    EXPECT_TRUE(ayudante.isNull());
    QEventLoop vuelta;
    // Queued before exec, since without it the loop would have no reason to return.
    QTimer::singleShot(0, &vuelta, &QEventLoop::quit);
    vuelta.exec(); // the dispatcher blocks once: nothing of the program is called
}
