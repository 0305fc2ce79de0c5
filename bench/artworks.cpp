// The artworks section with the 20,000 artworks of a studio of some years, each with a mid-size
// photo file:
// - one keystroke of search (filter, arrange and the grid shown again) as a ratio to a plain loop of
//   case-insensitive QString::contains over the same seven texts of every artwork;
// - the grid scrolled from top to bottom with every visible cell painted with its thumbnail: the
//   growth of resident memory, and the longest single paint (pictures are decoded off the GUI
//   thread, so no paint waits for a decode).

#include "support/Memory.h"
#include "support/NobodyAnswers.h"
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
#include <vector>

namespace {

// Launches the real program inside a temporary home, fills its store, gives the artworks photo
// files and then drives the artworks section as a user would, printing timings and memory figures.
// The helpers before main prepare the environment, the pictures and the reference search; main
// runs the steps in a fixed order. The environment must be set before QApplication exists, the
// records are saved before their photo files are written, and pending events and thumbnails are
// settled before a measurement that must not include them. Search and scrolling share one section,
// its grid and its thumbnail cache.
constexpr int kArtworks = 20000;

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

// The reference: each of the seven texts of every artwork, already at hand, searched with
// QString::contains.
double plainSearchMs(const std::vector<Texts>& texts, const QString& needle, int* found) {
    QElapsedTimer clock;
    clock.start();
    int matches = 0;
    for (const Texts& t : texts) {
        // Counts matching texts without stopping at the first, so all seven are scanned for each
        // artwork and the cost does not depend on where a match lies.
        int fields = 0;
        for (const QString* text :
             {&t.tecnica, &t.nombre, &t.autor, &t.coleccion, &t.disciplina, &t.descripcion, &t.notas})
            fields += text->contains(needle, Qt::CaseInsensitive);
        // An artwork matching in three texts still adds only one.
        matches += fields > 0;
    }
    *found = matches;
    return clock.nsecsElapsed() / 1e6;
}

// Sorts its own copy, so the caller's order is kept. The list must not be empty; with an even
// count the upper of the two middle values is returned, for 30 values the sixteenth.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    homeIn(home.path());
    QApplication qt(argc, argv);
    // Qt derives its standard data and settings paths from these two names, so they are set before
    // the launch.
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
    // Registration stays off for the rest of the run, so that filling the store does not pile up
    // undo steps that would weigh on time and memory.
    context->undoManager()->disableUndoRegistration();
    bench_support::fillStudio(*context, kArtworks, true, 100);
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
        // The counter also picks the picture: the thirteenth file gets the first photo again. A
        // failed write does not advance it, so the printed total counts only files that received
        // data.
        if (file.open(QIODevice::WriteOnly) && file.write(photos[written % photos.size()]) > 0) ++written;
        kit::data::Object* autor = work->toOne("autor_rel");
        kit::data::Object* coleccion = work->toOne("coleccion_rel");
        kit::data::Object* disciplina = work->toOne("disciplina_rel");
        // A missing author, collection or discipline becomes an empty text, which none of the
        // keystrokes can match.
        texts.push_back({work->value("tecnica").toString(), work->value("nombre").toString(),
                         autor ? autor->value("nombreCompleto").toString() : QString(),
                         coleccion ? coleccion->value("nombre").toString() : QString(),
                         disciplina ? disciplina->value("nombre").toString() : QString(),
                         plain(work, "descripcion"), plain(work, "notas")});
    }
    std::printf("%d artworks, %d mid-size photo files written\n", int(works.size()), written);

    // The section in mode "Todas", shown at a usual window size.
    KRMObrasVCtr section;
    QWidget* view = section.view();
    view->resize(1280, 800);
    view->show();
    section.mostrarTodas();
    // Lets the pending show and layout events run, so the item and column counts printed next
    // describe the grid at its final size.
    QCoreApplication::processEvents();
    kit::bind::GridView* grid = section.obrasCV;
    std::printf("grid: %d items, %d columns\n", grid->numberOfItems(), grid->columnCount());

    // Search: each keystroke is the text typed so far.
    const QStringList keystrokes = {"o",        "oi",          "oil",           "n",         "nu",
                                    "num",      "numb",        "number 1",      "number 12", "number 123",
                                    "series 3", "apellido 45", "collection 99", "zz",        "%"};
    std::vector<double> ratios;
    // The first round only warms things up and is left out of the ratios; the last one also prints
    // its details. With 15 keystrokes, the two counted rounds give 30 ratios.
    for (int round = 0; round < 3; ++round) {
        for (const QString& text : keystrokes) {
            // Emptying the field and handling its events before the clock starts means each text
            // is applied to the unfiltered section, and the cost of clearing is not charged to it.
            section.obrasSF->clear();
            QCoreApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            section.obrasSF->setText(text);
            // repaint() paints before it returns, so the time includes drawing the filtered grid;
            // update() would merely schedule it.
            grid->viewport()->repaint();
            const double sectionMs = clock.nsecsElapsed() / 1e6;
            int found = 0;
            std::vector<double> references;
            for (int i = 0; i < 5; ++i)
                references.push_back(plainSearchMs(texts, text, &found));
            const double referenceMs = median(references);
            if (round == 2)
                std::printf("  '%s': %d found (grid %d), section %.2f ms, plain loop %.2f ms, ratio %.2f\n",
                            qPrintable(text), found, grid->numberOfItems(), sectionMs, referenceMs,
                            sectionMs / referenceMs);
            if (round > 0) ratios.push_back(sectionMs / referenceMs);
        }
    }
    std::printf("search keystroke: median ratio %.2f, worst %.2f (target at most 3)\n", median(ratios),
                *std::max_element(ratios.begin(), ratios.end()));
    section.obrasSF->clear();
    QCoreApplication::processEvents();
    {
        // Where a keystroke's time goes: the search predicate alone, over every artwork.
        section.obrasSF->setText(QStringLiteral("zz"));
        // Taken from the controller after the text is set, so the predicate timed is the one the
        // section itself built.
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
    // The top page's thumbnails are finished before the memory baseline is read, so they do not
    // count as growth.
    cache.waitForDone();
    QCoreApplication::processEvents();
    const qint64 startKb = bench_support::statusKilobytes("VmRSS:");
    // Resetting after the baseline makes the later high-water mark cover the scroll and not the
    // earlier filling of the store.
    bench_support::resetPeak();
    double longestPaintMs = 0;
    int pages = 0;
    QScrollBar* bar = grid->verticalScrollBar();
    // The step is clamped to the end, so the exit test sits inside the loop: with a maximum of
    // 1000 and a page of 400 it visits 0, 400, 800 and 1000. A grid that fits in one page is
    // painted once and ends there.
    for (int at = 0;; at = std::min(bar->maximum(), at + bar->pageStep())) {
        bar->setValue(at);
        QElapsedTimer clock;
        clock.start();
        // This first paint may meet thumbnails that are not decoded yet; it is timed to show that
        // it does not wait for them.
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

    view->hide();
    // The delegate and the answerer are locals of main. Both links are cut while the objects still
    // exist, because the delegate is destroyed before the application.
    application.setDelegate(nullptr);
    kit::ui::setAnswerer(nullptr);
    return 0;
}
