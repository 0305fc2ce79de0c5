// Hanging the next artwork in the museum until the next frame is drawn (the hung part of the scene
// rebuilt, the texture read from its mid-size file and drawn), against loading that texture alone
// (read, put on the hung plane, drawn) in the same run: target at most 2. Qt 3D draws only in an X window, so
// without a display the program runs itself again under a virtual one. Prints the ratio.

#include "support/LaunchedStudio.h"
#include "support/Photos.h"

#include "VCtr/KRMMuseoVCtr.h"
#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMDelegado.h"
#include "store/KRMObraMO.h"

#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"
#include "kit/image/Decoding.h"
#include "kit/scene/SceneView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kArtworks = 12;
constexpr int kRounds = 11;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop until `done` holds, for at most 20 seconds.
template <typename Condition> bool waitFor(Condition done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Waits until the view has drawn a frame begun after this call.
bool nextFrame(kit::scene::SceneView* view) {
    bool drawn = false;
    if (!view->captureFrame([&drawn](const QImage&) { drawn = true; })) return false;
    return waitFor([&drawn] { return drawn; });
}

kit::scene::Node* hungPlane(KRMMuseoVCtr* museum) {
    kit::scene::Node* hung =
        museum->vistaMuseo->scene()->rootNode()->childNodeWithName(QStringLiteral("Obra"), true);
    return hung && !hung->childNodes().isEmpty() ? hung->childNodes().first().get() : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QUIRELO_BENCH_XVFB")) {
        qputenv("QUIRELO_BENCH_XVFB", "1");
        std::vector<char*> again{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                 const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x800x24")};
        for (int i = 0; i < argc; ++i)
            again.push_back(argv[i]);
        again.push_back(nullptr);
        execvp("xvfb-run", again.data());
        std::fprintf(stderr, "this benchmark needs an X display or xvfb-run\n");
        return 1;
    }
    QTemporaryDir home;
    bench_support::useHome(home.path());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT3D_RENDERER", "opengl");
    QApplication qt(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrosa"));
    QApplication::setApplicationName(QStringLiteral("Quirelo"));

    bench_support::LaunchedStudio studio;
    KRMDelegado& delegado = studio.delegado();

    QStringList paths;
    kit::data::ObjectList hung;
    for (int i = 0; i < kArtworks; ++i) {
        auto* artwork = dynamic_cast<KRMObraMO*>(
            delegado.managedObjectContext()->insertNewObject(QStringLiteral("Obras")));
        hung.append(artwork);
        artwork->setValue(QStringLiteral("ancho"), 120.0);
        artwork->setValue(QStringLiteral("alto"), 90.0);
        QDir().mkpath(QFileInfo(artwork->fotoNormalRuta()).path());
        QImageWriter writer(artwork->fotoNormalRuta(), "jpeg");
        writer.setQuality(80);
        writer.write(bench_support::photoLike(i));
        paths << artwork->fotoNormalRuta();
    }
    KRMConsolaWCtr* console = delegado.consolaWCtr();
    console->window()->resize(1100, 760);
    console->window()->show();
    console->mostrarMuseo();
    KRMMuseoVCtr* museum = console->museoVCtr();
    // The museum goes round the artworks section's list: only these artworks, as the studio's own
    // first-run ones have no sizes to hang by.
    kit::controllers::ArrayController* works = museum->matrizObras();
    works->setContent(hung);
    works->rearrangeObjects();
    works->setSelectionIndex(0);
    kit::scene::SceneView* view = museum->vistaMuseo;
    if (!waitFor([console] { return console->window()->windowHandle()->isExposed(); }) ||
        !view->isRendering() || !nextFrame(view)) {
        std::fprintf(stderr, "the museum does not draw here\n");
        return 1;
    }

    // Warm the renderer once, and the page cache for every file.
    museum->siguiente();
    nextFrame(view);
    for (const QString& path : paths)
        kit::image::decodeBounded(path, 4096);

    std::vector<double> hanging;
    std::vector<double> loading;
    std::vector<double> reading;
    for (int round = 0; round < kRounds; ++round) {
        if (!works->canSelectNext()) {
            works->setSelectionIndex(0);
            nextFrame(view);
        }
        QElapsedTimer clock;
        clock.start();
        museum->siguiente();
        if (!nextFrame(view)) {
            std::fprintf(stderr, "no frame was drawn\n");
            return 1;
        }
        hanging.push_back(double(clock.nsecsElapsed()) / 1e6);

        // The same texture again on the hung plane alone: read, handed to the renderer, drawn.
        kit::scene::Node* plane = hungPlane(museum);
        if (!plane) return 1;
        const QString path = dynamic_cast<KRMObraMO*>(works->selectedObjects().first())->fotoNormalRuta();
        clock.restart();
        kit::scene::Geometry geometry = *plane->geometry();
        const kit::scene::MaterialPtr material = kit::scene::makeMaterial();
        *material = *geometry.firstMaterial();
        material->diffuseImage = kit::image::decodeBounded(path, 4096);
        geometry.materials = {material};
        plane->setGeometry(geometry);
        if (!nextFrame(view)) return 1;
        loading.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.restart();
        if (kit::image::decodeBounded(path, 4096).isNull()) return 1;
        reading.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double hang = median(hanging);
    const double load = median(loading);
    std::printf(
        "Museum, next artwork until drawn: %.1f ms, its texture alone %.1f ms, ratio %.2f (target <= 2)\n",
        hang, load, hang / load);
    std::printf("(reading the file alone: %.1f ms)\n", median(reading));
    return 0;
}
