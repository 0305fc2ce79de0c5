// From process start to the console, with the store of a studio of some years, as a ratio to the
// same launch with a freshly seeded store: to the console's first paint, and to the console shown
// with the artworks arranged (read and sorted). Each launch is a new process of this program in a home
// of its own, started as the desktop starts the application.

#include "support/LaunchedStudio.h"
#include "support/StudioStore.h"

#include "BuildSettings.h"
#include "shell/KRMArranque.h"
#include "shell/KRMBienvenidaWCtr.h"
#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMDelegado.h"

#include "kit/data/Context.h"
#include "kit/ui/Application.h"
#include "kit/ui/Panels.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Ends the process the moment the console (the main window) first paints, or, for `arranged`, once
// it shows the artworks read and sorted.
class ConsoleWatch : public QObject {
public:
    ConsoleWatch(KRMDelegado& delegado, bool arranged, qsizetype artworks)
        : delegado_(delegado)
        , arranged_(arranged)
        , artworks_(artworks) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!qobject_cast<QMainWindow*>(watched)) return false;
        if (!arranged_ && event->type() == QEvent::Paint) done();
        if (arranged_ && event->type() == QEvent::Show && !polling_) {
            polling_ = true;
            auto* poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, [this] {
                KRMConsolaWCtr* console = delegado_.consolaWCtr();
                if (!console->cargando() && !delegado_.managedObjectContext()->isLoadPending() &&
                    delegado_.matrizObrasMae()->arrangedObjects().size() == artworks_)
                    done();
            });
            poll->start(0);
        }
        return false;
    }

private:
    static void done() {
        std::puts("shown");
        std::fflush(stdout);
        std::_Exit(0);
    }
    KRMDelegado& delegado_;
    const bool arranged_;
    const qsizetype artworks_;
    bool polling_ = false;
};

void nameProgram() {
    QApplication::setOrganizationName(QStringLiteral("Veltrosa"));
    QApplication::setApplicationName(QStringLiteral("Quirelo"));
    QApplication::setApplicationVersion(QString::fromLatin1(build::version));
}

// The first run in this home, answered "artist", then the records of a studio when `full`.
int seed(int argc, char** argv, bool full) {
    QApplication qt(argc, argv);
    nameProgram();
    bench_support::LaunchedStudio studio;
    kit::data::Context* context = studio.delegado().managedObjectContext();
    if (full) bench_support::fillStudio(*context, 20000, true, 100);
    kit::Error error;
    const bool saved = context->save(&error);
    if (!saved) std::fprintf(stderr, "%s %s\n", qPrintable(error.description), qPrintable(error.reason));
    return saved ? 0 : 1;
}

// What main() does, until the console paints or shows the artworks arranged.
int launch(int argc, char** argv) {
    QApplication qt(argc, argv);
    nameProgram();
    kit::ui::Application application;
    KRMDelegado delegado;
    ConsoleWatch watch(delegado, argc > 2 && qstrcmp(argv[2], "arranged") == 0, argc > 3 ? atoi(argv[3]) : 0);
    qt.installEventFilter(&watch);
    prepararPrograma(application, delegado);
    return application.exec();
}

QProcessEnvironment homeEnvironment(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"data", "config", "cache", "runtime", "tmp"})
        QDir().mkpath(home + '/' + folder);
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("HOME", home);
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_CACHE_HOME", home + "/cache");
    environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
    environment.insert("TMPDIR", home + "/tmp");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

bool runChild(const QString& home, const QStringList& arguments, bool* shown = nullptr) {
    QProcess child;
    child.setProcessEnvironment(homeEnvironment(home));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(600000)) return false;
    if (shown) *shown = child.readAllStandardOutput().contains("shown");
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// The median wall time of `runs` launches, in milliseconds, from process start to the console
// painted, or shown with `artworks` artworks arranged.
double medianLaunch(const QString& home, int runs, bool arranged, int artworks) {
    std::vector<double> times;
    const QStringList arguments = arranged ? QStringList{"--launch", "arranged", QString::number(artworks)}
                                           : QStringList{"--launch", "paint"};
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        bool shown = false;
        if (!runChild(home, arguments, &shown) || !shown) {
            std::fprintf(stderr, "the launch in %s did not show the console\n", qPrintable(home));
            std::exit(1);
        }
        if (i > 0) times.push_back(clock.nsecsElapsed() / 1e6); // the first one warms the caches
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--launch") == 0) return launch(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--seed") == 0)
        return seed(argc, argv, argc > 2 && qstrcmp(argv[2], "full") == 0);

    QCoreApplication application(argc, argv);
    QTemporaryDir homes;
    const QString empty = homes.filePath("empty");
    const QString studio = homes.filePath("studio");
    if (!runChild(empty, {"--seed"}) || !runChild(studio, {"--seed", "full"})) {
        std::fprintf(stderr, "could not make the stores\n");
        return 1;
    }
    const int runs = 7;
    const double emptyPaint = medianLaunch(empty, runs, false, 0);
    const double studioPaint = medianLaunch(studio, runs, false, 20000);
    const double emptyArranged = medianLaunch(empty, runs, true, 0);
    const double studioArranged = medianLaunch(studio, runs, true, 20000);
    std::printf("first paint of the console, freshly seeded store: %.0f ms (median of %d)\n", emptyPaint,
                runs);
    std::printf("first paint of the console, 20,000 artworks and the rest of a studio: %.0f ms\n",
                studioPaint);
    std::printf("console with the artworks arranged, freshly seeded store: %.0f ms\n", emptyArranged);
    std::printf("console with the artworks arranged, 20,000 artworks and the rest of a studio: %.0f ms\n",
                studioArranged);
    std::printf("ratio, first paint: %.2f (target at most 1.3)\n", studioPaint / emptyPaint);
    std::printf("ratio, artworks arranged: %.2f (target at most 4)\n", studioArranged / emptyArranged);
    return 0;
}
