// The artworks section with the 20,000 artworks of a studio of some years, each with a mid-size
// photo file, and then with 100,000:
// - one keystroke of search (filter, arrange and the grid shown again), typing letter by letter and
//   clearing the field, as a ratio to the fair floor: a loop of case-insensitive QString::contains
//   over the same seven texts of every artwork, already at hand, that stops at the first text that
//   holds the typed one (for clearing, the text cleared). Target: median at most 2, worst at most 3;
// - the grid scrolled from top to bottom with every visible cell painted with its thumbnail: the
//   growth of resident memory, and the longest single paint (pictures are decoded off the GUI
//   thread, so no paint waits for a decode).

#include "support/Memory.h"
#include "support/NobodyAnswers.h"
#include "support/OwnProcess.h"
#include "support/StudioStore.h"

#include "VCtr/KRMObrasVCtr.h"
#include "images/ItemCelda.h"
#include "shell/KRMArranque.h"
#include "shell/KRMBienvenidaWCtr.h"
#include "shell/KRMDelegado.h"
#include "shell/KRMInicialDB.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMMO.h"

#include "kit/bind/GridView.h"
#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/data/Predicate.h"
#include "kit/ui/Application.h"
#include "kit/ui/Panels.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kArtworks = 20000;
// The search alone is measured again over this many, in a process of its own.
constexpr int kManyArtworks = 100000;

// Points the home, XDG and temporary directories into the given folder, so files placed through
// these variables land there and vanish with it. Qt reads the platform variable when the
// application object is built, so this has to run first.
void homeIn(const QString& home) {
    for (const char* folder : {"data", "config", "cache", "runtime", "tmp"})
        QDir().mkpath(home + '/' + folder);
    // The XDG runtime directory is expected to belong to its user alone, and Qt checks its
    // permissions.
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + "/cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + "/runtime"));
    qputenv("TMPDIR", QFile::encodeName(home + "/tmp"));
    // A platform already chosen by the caller wins, so the run can also be watched on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A few different mid-size photos (800 pixels on the long side, as the import writes them).
std::vector<QByteArray> midSizePhotos() {
    std::vector<QByteArray> photos;
    // The first hue runs from 0 to 330 and needs no wrapping; the second does: for i = 11 it is
    // 420, which becomes 60.
    for (int i = 0; i < 12; ++i) {
        QImage image(800, 600, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 800, 600);
        gradient.setColorAt(0, QColor::fromHsv(i * 30, 200, 220));
        gradient.setColorAt(1, QColor::fromHsv((i * 30 + 90) % 360, 160, 90));
        painter.fillRect(image.rect(), gradient);
        painter.setPen(QPen(Qt::white, 6));
        // The circles' centres cycle through heights 100, 300 and 500, and i shifts the cycle, so
        // neighbouring pictures differ in shape as well as in colour.
        for (int k = 0; k < 20; ++k)
            painter.drawEllipse(QPoint(40 * k, 300 + 200 * ((k + i) % 3 - 1)), 60, 60);
        // Painting ends here so that the encoder reads a finished image with no painter still
        // active on it.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(80);
        writer.write(image);
        photos.push_back(bytes);
    }
    return photos;
}

// Copies of the searched texts, taken before any timing, so the reference loop pays for string
// comparison and not for key lookups or relations. The member order is the order in which main
// fills it.
struct Texts {
    QString tecnica, nombre, autor, coleccion, disciplina, descripcion, notas;
};

// For keys that hold attributed text. A value of another type, or none, converts to a
// default-constructed text instead of failing.
QString plain(kit::data::Object* object, const char* key) {
    return object->value(QString::fromLatin1(key)).value<kit::AttributedText>().string();
}

// The fair floor: the seven texts of every artwork, in the search's order, each looked at only
// until one holds the needle.
double floorMs(const std::vector<Texts>& texts, const QString& needle) {
    QElapsedTimer clock;
    clock.start();
    int matches = 0;
    for (const Texts& t : texts)
        for (const QString* text :
             {&t.tecnica, &t.nombre, &t.autor, &t.coleccion, &t.disciplina, &t.descripcion, &t.notas})
            if (text->contains(needle, Qt::CaseInsensitive)) {
                ++matches;
                break;
            }
    const double ms = clock.nsecsElapsed() / 1e6;
    // Used, so that the loop is not optimised away.
    if (matches < 0) std::printf("%d\n", matches);
    return ms;
}

// Sorts its own copy, so the caller's order is kept. The list must not be empty; with an even
// count the upper of the two middle values is returned, for 30 values the sixteenth.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double floorMedianMs(const std::vector<Texts>& texts, const QString& needle) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(floorMs(texts, needle));
    return median(times);
}

Texts textsOf(kit::data::Object* work) {
    kit::data::Object* autor = work->toOne("autor_rel");
    kit::data::Object* coleccion = work->toOne("coleccion_rel");
    kit::data::Object* disciplina = work->toOne("disciplina_rel");
    return {work->value("tecnica").toString(),
            work->value("nombre").toString(),
            autor ? autor->value("nombreCompleto").toString() : QString(),
            coleccion ? coleccion->value("nombre").toString() : QString(),
            disciplina ? disciplina->value("nombre").toString() : QString(),
            plain(work, "descripcion"),
            plain(work, "notas")};
}

// Words typed letter by letter into the search field, each then cleared; every keystroke is
// timed until the grid has repainted. Prints the ratios to the floor, typing and clearing apart.
void searchKeystrokes(KRMObrasVCtr& section, const std::vector<Texts>& texts) {
    kit::bind::GridView* grid = section.obrasCV;
    const QStringList words = {"oil", "number 12", "series 3", "apellido 45", "collection 99", "zz"};
    std::vector<double> typing, clearing;
    double slowestRatio = 0;
    QString slowest;
    const auto keystroke = [&](const QString& text, const QString& floorText, std::vector<double>& ratios) {
        QElapsedTimer clock;
        clock.start();
        section.obrasSF->setText(text);
        grid->viewport()->repaint();
        const double ms = clock.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        const double ratio = ms / floorMedianMs(texts, floorText);
        ratios.push_back(ratio);
        if (ratio > slowestRatio)
            slowestRatio = ratio, slowest = text.isEmpty() ? "cleared " + floorText : text;
    };
    section.obrasSF->clear();
    QCoreApplication::processEvents();
    for (int round = 0; round < 3; ++round) {
        for (const QString& word : words) {
            for (qsizetype n = 1; n <= word.size(); ++n)
                keystroke(word.left(n), word.left(n), typing);
            keystroke(QString(), word, clearing);
        }
    }
    std::printf(
        "search over %d artworks, typing: median %.2f, worst %.2f of the fair floor (targets at most 2, "
        "at most 3)\n",
        grid->numberOfItems(), median(typing), *std::max_element(typing.begin(), typing.end()));
    std::printf(
        "search over %d artworks, clearing: median %.2f, worst %.2f of the fair floor (targets at most 2, "
        "at most 3); slowest keystroke: '%s'\n",
        grid->numberOfItems(), median(clearing), *std::max_element(clearing.begin(), clearing.end()),
        qPrintable(slowest));
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool searchOnly = argc > 1;
    const int artworks = searchOnly ? std::atoi(argv[1]) : kArtworks;
    QTemporaryDir home;
    homeIn(home.path());
    QApplication qt(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrosa"));
    QApplication::setApplicationName(QStringLiteral("Quirelo"));
    bench_support::NobodyAnswers nobody;
    kit::ui::setAnswerer(&nobody);
    kit::ui::Application application;
    KRMDelegado delegado;
    prepararPrograma(application, delegado);
    delegado.applicationDidFinishLaunching();
    if (KRMBienvenidaWCtr* welcome = delegado.inicialDB()->bienvenidaWCtr()) welcome->salir();

    kit::data::Context* context = delegado.managedObjectContext();
    context->undoManager()->disableUndoRegistration();
    bench_support::fillStudio(*context, artworks, true, 100);
    kit::Error error;
    if (!context->save(&error)) {
        std::fprintf(stderr, "%s %s\n", qPrintable(error.description), qPrintable(error.reason));
        return 1;
    }
    const std::vector<QByteArray> photos = midSizePhotos();
    const kit::data::ObjectList works = context->objects(QStringLiteral("Obras"));
    std::vector<Texts> texts;
    int written = 0;
    for (kit::data::Object* work : works) {
        auto* record = dynamic_cast<KRMMO*>(work);
        QFile file(record->fotoNormalRuta());
        if (!searchOnly && file.open(QIODevice::WriteOnly) && file.write(photos[written % photos.size()]) > 0)
            ++written;
        texts.push_back(textsOf(work));
    }
    std::printf("%d artworks, %d mid-size photo files written\n", int(works.size()), written);

    // The section in mode "Todas", shown at a usual window size.
    KRMObrasVCtr section(delegado);
    QWidget* view = section.view();
    view->resize(1280, 800);
    view->show();
    section.mostrarTodas();
    QCoreApplication::processEvents();
    kit::bind::GridView* grid = section.obrasCV;
    std::printf("grid: %d items, %d columns\n", grid->numberOfItems(), grid->columnCount());

    searchKeystrokes(section, texts);
    if (searchOnly) {
        application.setDelegate(nullptr);
        kit::ui::setAnswerer(nullptr);
        return 0;
    }
    {
        // Where a keystroke's time goes: the search predicate alone, over every artwork.
        section.obrasSF->setText(QStringLiteral("zz"));
        const kit::data::Predicate search = section.matrizObras->filterPredicate();
        std::vector<double> times;
        int found = 0;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer clock;
            clock.start();
            for (kit::data::Object* work : works)
                found += search.evaluate(*work);
            times.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::printf(
            "of a keystroke, the search predicate alone over every artwork: %.2f ms ('zz', %d found)\n",
            median(times), found);
        section.obrasSF->clear();
        QCoreApplication::processEvents();
    }

    // The grid scrolled from top to bottom, every visible cell painted with its thumbnail.
    kit::image::ThumbnailCache& cache = section.celdaObra()->miniaturas();
    grid->verticalScrollBar()->setValue(0);
    grid->viewport()->repaint();
    cache.waitForDone();
    QCoreApplication::processEvents();
    const qint64 startKb = bench_support::statusKilobytes("VmRSS:");
    bench_support::resetPeak();
    double longestPaintMs = 0;
    int pages = 0;
    QScrollBar* bar = grid->verticalScrollBar();
    for (int at = 0;; at = std::min(bar->maximum(), at + bar->pageStep())) {
        bar->setValue(at);
        QElapsedTimer clock;
        clock.start();
        grid->viewport()->repaint();
        longestPaintMs = std::max(longestPaintMs, clock.nsecsElapsed() / 1e6);
        cache.waitForDone();
        clock.restart();
        grid->viewport()->repaint(); // now with every visible thumbnail
        longestPaintMs = std::max(longestPaintMs, clock.nsecsElapsed() / 1e6);
        ++pages;
        if (at == bar->maximum()) break;
    }
    const qint64 endKb = bench_support::statusKilobytes("VmRSS:");
    const qint64 peakKb = bench_support::statusKilobytes("VmHWM:");
    std::printf("scroll: %d pages, thumbnails kept %.1f MB\n", pages, cache.bytes() / 1048576.0);
    std::printf(
        "scroll: resident memory growth %.1f MB at the end, %.1f MB at the peak (target at most 150)\n",
        (endKb - startKb) / 1024.0, (peakKb - startKb) / 1024.0);
    std::printf("scroll: longest paint %.2f ms (no paint decodes a picture)\n", longestPaintMs);

    // The same search over many more artworks, in a store filled afresh.
    bench_support::runInOwnProcess(argv[0], QByteArray::number(kManyArtworks).constData(),
                                   "the search over many");

    view->hide();
    application.setDelegate(nullptr);
    kit::ui::setAnswerer(nullptr);
    return 0;
}
