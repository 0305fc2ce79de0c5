/*
 * Checks that windows fit a small screen and come back where they were left. The first test hands
 * plain rectangles to the fitting function. The others start the whole program in a StudioApp,
 * open a window, wait until it is exposed, and compare it, or its controls, with the space it has.
 * The tests on remembered frames run the program twice: the first StudioApp ends with its block,
 * and the second must find its frames in QSettings.
 */
#include "StudioApp.h"

#include "images/KRMEditorWCtr.h"
#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMPreferenciasWCtr.h"

#include "kit/ui/WindowFrame.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::StudioApp;

namespace {

// The screen of this program: 1024 × 600, as small as the screens people still use.
QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QWidget* abrirConsola(StudioApp& app) {
    QWidget* ventana = app.delegado().consolaWCtr()->window();
    // An ASSERT cannot stand in a function that returns a value, so a timeout is only recorded and
    // the caller still gets the window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(ventana));
    return ventana;
}

QWidget* abrirPreferencias(StudioApp& app) {
    app.delegado().abrirVentanaPreferencias();
    QWidget* ventana = app.delegado().preferenciasWCtr()->window();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(ventana));
    return ventana;
}

// With QUIRELO_SHOTS set to a folder, the whole screen as the user sees it (on a real X server).
void pantallazo(const QString& nombre) {
    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (carpeta.isEmpty()) return;
    QDir().mkpath(carpeta);
    QTest::qWait(200); // let the X server draw before the picture; only for the pictures
    // Window 0 is the whole screen, so the title bars drawn by the window manager are in the
    // picture too. The result of save is dropped: a picture that cannot be written fails no test.
    QGuiApplication::primaryScreen()->grabWindow(0).save(carpeta + "/" + nombre);
}

// True once there is a group below the window's own group. The frame lies in that inner group,
// under the key "geometry", so keys directly under Windows/name would not count.
bool guardado(const char* ventana) {
    QSettings settings;
    settings.beginGroup(QStringLiteral("Windows/%1").arg(ventana));
    return !settings.childGroups().isEmpty();
}

} // namespace

TEST(WindowFrames, FitIntoTheAvailableArea) {
    struct Case {
        const char* name;
        QRect frame;
        bool centre;
        QRect placed;
    };
    // The area covers x from 0 to 1023 and y from 30 to 599.
    const QRect area(0, 30, 1024, 570); // below a top panel
    // Centring ignores the old position: the small frame goes to x = (1024 - 400) / 2 = 312 and y
    // = 30 + (570 - 300) / 2 = 165. A side that is too long is cut to the area's, as 651 to 570.
    // Without centring the frame moves only as far as it must: 900 + 400 passes the right edge, so
    // x becomes 1024 - 400 = 624.
    const Case cases[] = {
        {"too large, centred", {0, 0, 1202, 791}, true, {0, 30, 1024, 570}},
        {"too tall, centred", {0, 0, 642, 651}, true, {191, 30, 642, 570}},
        {"small, centred", {700, 400, 400, 300}, true, {312, 165, 400, 300}},
        {"off the right edge, kept inside", {900, 100, 400, 300}, false, {624, 100, 400, 300}},
        {"under the panel, kept inside", {10, 0, 400, 300}, false, {10, 30, 400, 300}},
        {"inside, left alone", {10, 40, 400, 300}, false, {10, 40, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kit::ui::fitFrame(c.frame, area, c.centre), c.placed);
    }
}

TEST(SmallScreen, TheConsoleOpensCentredWithinTheScreen) {
    // On a larger screen the console could pass without having been fitted, so the test stops
    // unless the size is exactly this one.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 600));
    StudioApp app;
    app.launchAndSeed();
    QWidget* consola = abrirConsola(app);
    EXPECT_TRUE(available().contains(consola->frameGeometry()))
        << consola->frameGeometry().width() << "x" << consola->frameGeometry().height();
    // QRect::center() rounds to whole pixels, so one pixel off in both directions is accepted (1 +
    // 1 = 2), but two in both are not.
    const QPoint desvio = consola->frameGeometry().center() - available().center();
    EXPECT_LE(desvio.manhattanLength(), 2);
    // Changed only after the measurements, so the section shown in the picture has no part in
    // them.
    app.delegado().consolaWCtr()->mostrarColecciones();
    pantallazo("screen-console.png");
}

// With QUIRELO_SHOTS set to a folder, each pane is also saved there as a picture to look at.
TEST(SmallScreen, ThePreferencesFitAndShowEveryPaneWhole) {
    StudioApp app;
    app.launchAndSeed();
    QWidget* ventana = abrirPreferencias(app);
    EXPECT_TRUE(available().contains(ventana->frameGeometry()))
        << ventana->frameGeometry().width() << "x" << ventana->frameGeometry().height();

    const QString carpeta = qEnvironmentVariable("QUIRELO_SHOTS");
    if (!carpeta.isEmpty()) QDir().mkpath(carpeta);
    auto* panel = ventana->findChild<QTabWidget*>("panel");
    for (int i = 0; i < panel->count(); ++i) {
        const QString pane = panel->widget(i)->property("identifier").toString();
        SCOPED_TRACE(pane.toStdString());
        QTest::mouseClick(panel->tabBar(), Qt::LeftButton, {}, panel->tabBar()->tabRect(i).center());
        // If the click missed its tab, the old pane would still be showing and the checks below
        // would measure the wrong controls.
        ASSERT_EQ(panel->currentIndex(), i);
        // Every control of the pane lies inside the window.
        for (QWidget* control : panel->widget(i)->findChildren<QWidget*>()) {
            // Widgets without a name, or with one that starts with "qt_", such as a scroll area's
            // viewport, are Qt's own helpers and not controls of the pane.
            if (!control->isVisibleTo(ventana) || control->objectName().isEmpty() ||
                control->objectName().startsWith("qt_"))
                continue;
            // A widget's own position is relative to its parent, so it is mapped to the window,
            // whose rect() starts at 0,0.
            const QRect zona(control->mapTo(ventana, QPoint()), control->size());
            EXPECT_TRUE(ventana->rect().contains(zona)) << control->objectName().toStdString();
        }
        if (!carpeta.isEmpty()) {
            EXPECT_TRUE(ventana->grab().save(carpeta + "/small-" + pane + ".png"));
        }
        if (pane == "personal") pantallazo("screen-preferences.png");
    }
}

TEST(SmallScreen, ThePhotoEditorFitsWithEveryControlInside) {
    StudioApp app;
    app.launchAndSeed();
    // Declared after app, so it is destroyed first, while the delegate it was given still exists.
    KRMEditorWCtr editor(app.delegado());
    editor.showWindow();
    QWidget* ventana = editor.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana));
    EXPECT_TRUE(available().contains(ventana->frameGeometry()))
        << ventana->frameGeometry().width() << "x" << ventana->frameGeometry().height();
    for (QWidget* control : ventana->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(ventana) || control->objectName().isEmpty() ||
            control->objectName().startsWith("qt_"))
            continue;
        const QRect zona(control->mapTo(ventana, QPoint()), control->size());
        EXPECT_TRUE(ventana->rect().contains(zona)) << control->objectName().toStdString();
    }
}

TEST(SmallScreen, EachWindowRemembersItsSizeAndPlace) {
    // Both rectangles lie inside the 1024 × 600 screen, ending at 820,565 and 960,570, so neither
    // needs to be cut to its size.
    const QRect consolaMovida(60, 35, 760, 530);
    const QRect preferenciasMovidas(300, 70, 660, 500);
    {
        StudioApp primera;
        primera.launchAndSeed();
        QWidget* consola = abrirConsola(primera);
        QWidget* preferencias = abrirPreferencias(primera);
        consola->setGeometry(consolaMovida);
        preferencias->setGeometry(preferenciasMovidas);
        // Qt enlarges a window asked to be smaller than its minimum; the second run would then be
        // compared with a size the first never had.
        ASSERT_EQ(consola->geometry(), consolaMovida)
            << "below the console's smallest size " << consola->minimumSizeHint().width() << "x"
            << consola->minimumSizeHint().height();
        ASSERT_TRUE(QTest::qWaitFor([] { return guardado("Consola") && guardado("Preferencias"); }));
    }
    StudioApp app;
    app.launch();
    EXPECT_EQ(abrirConsola(app)->geometry(), consolaMovida);
    EXPECT_EQ(abrirPreferencias(app)->geometry(), preferenciasMovidas);
}

// A remembered frame that the screen can no longer hold is not restored as it was.
TEST(SmallScreen, AFrameThatNoLongerFitsIsFittedAgain) {
    {
        StudioApp primera;
        primera.launchAndSeed();
        abrirConsola(primera)->setGeometry(60, 50, 760, 480);
        ASSERT_TRUE(QTest::qWaitFor([] { return guardado("Consola"); }));
    }
    QSettings settings;
    settings.beginGroup("Windows/Consola");
    const QStringList pantallas = settings.childGroups();
    // The inner group's name is read from the settings and not assumed; with exactly one there is
    // no doubt which frame to replace.
    ASSERT_EQ(pantallas.size(), 1);
    // Written after the first run has ended, so that run cannot store its own frame over it. 1400
    // × 900 is too large in both directions.
    settings.setValue(pantallas.first() + "/geometry", QRect(0, 0, 1400, 900));
    settings.sync();

    StudioApp app;
    app.launch();
    QWidget* consola = abrirConsola(app);
    EXPECT_TRUE(available().contains(consola->frameGeometry()));
}
