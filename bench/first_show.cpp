// The first show of the contacts, sales and exhibitions sections in a studio of 20,000 artworks and
// of 100,000 (5,000 contacts, 10,000 documents with 30,000 lines), each through the console as the
// sidebar shows it, until the window has painted. Each studio runs in a process of its own, so
// that every show is a first one. Targets: the contacts section at most 150 ms at 20,000 artworks
// and at most 600 ms at 100,000.

#include "support/LaunchedStudio.h"
#include "support/OwnProcess.h"
#include "support/StudioStore.h"

#include "shell/KRMConsolaWCtr.h"

#include "kit/data/Context.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double shownMs(KRMConsolaWCtr& console, void (KRMConsolaWCtr::*show)()) {
    QElapsedTimer clock;
    clock.start();
    (console.*show)();
    console.window()->repaint();
    QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

int measure(int argc, char** argv, int artworks) {
    QTemporaryDir home;
    bench_support::useHome(home.path());
    QApplication qt(argc, argv);
    bench_support::LaunchedStudio studio;
    kit::data::Context& context = *studio.delegado().managedObjectContext();
    context.undoManager()->disableUndoRegistration();
    bench_support::fillStudio(context, artworks, true, 100);
    context.processPendingChanges();

    KRMConsolaWCtr* console = studio.delegado().consolaWCtr();
    console->window()->resize(1280, 800);
    console->window()->show();
    QCoreApplication::processEvents();
    const double contacts = shownMs(*console, &KRMConsolaWCtr::mostrarContactos);
    const double sales = shownMs(*console, &KRMConsolaWCtr::mostrarVentas);
    const double exhibitions = shownMs(*console, &KRMConsolaWCtr::mostrarMuestras);
    const double target = artworks > 20000 ? 600 : 150;
    std::printf("first show with %d artworks: contacts %.0f ms (target at most %.0f), sales %.0f ms, "
                "exhibitions %.0f ms\n",
                artworks, contacts, target, sales, exhibitions);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) return measure(argc, argv, QByteArray(argv[1]).toInt());
    for (const char* artworks : {"20000", "100000"})
        if (!bench_support::runInOwnProcess(argv[0], artworks, "the studio's first shows")) return 1;
    return 0;
}
