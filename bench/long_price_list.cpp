// The price list of every artwork of a studio of 20,000, with a photo each and without photos,
// printed to a PDF file through the print view and its print operation, as the print panel prints
// it. Each list runs in a process of its own. Measured:
// - the time to the PDF file against a bare reference of the same pages (each page's rows a
//   QTextDocument of their own, their photos decoded at 300 dpi of their printed size, drawn on a
//   QPdfWriter page after page); target at most 1.5;
// - the growth of resident memory at its peak while printing (target at most 300 MB) and once the
//   report is gone (target within 50 MB of the start);
// - the longest time the event loop went unserved while printing (target at most 100 ms).

#include "support/LaunchedStudio.h"
#include "support/Memory.h"
#include "support/OwnProcess.h"
#include "support/Photos.h"
#include "support/PrintedReport.h"
#include "support/StudioStore.h"

#include "reports/KRMEditorialListaPrecios.h"
#include "reports/QOREditorialVista.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMObraMO.h"

#include "kit/data/Context.h"
#include "kit/text/PrintOperation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

constexpr int kArtworks = 20000;

// The rows of one page as a document of their own.
void barePage(QTextDocument& document, const kit::data::ObjectList& artworks, qsizetype from, qsizetype to) {
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    QTextTable* table = cursor.insertTable(int(to - from), 4, format);
    for (qsizetype i = from; i < to; ++i)
        bench_support::insertBareRow(document, table, int(i - from),
                                     static_cast<const KRMObraMO*>(artworks[i]));
}

void barePages(const kit::data::ObjectList& artworks, int pages, const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(1200);
    QPainter painter(&writer);
    const qsizetype perPage = (artworks.size() + pages - 1) / pages;
    for (qsizetype from = 0; from < artworks.size(); from += perPage) {
        if (from > 0) writer.newPage();
        QTextDocument document;
        barePage(document, artworks, from, std::min(artworks.size(), from + perPage));
        painter.save();
        painter.scale(writer.resolution() / 72.0, writer.resolution() / 72.0);
        document.drawContents(&painter);
        painter.restore();
    }
}

// The longest wait between two turns of the event loop while `work` runs.
double longestBlockMs(const std::function<void()>& work) {
    QElapsedTimer sinceTurn;
    double longest = 0;
    QTimer turns;
    turns.setInterval(5);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.nsecsElapsed() / 1e6);
        sinceTurn.restart();
    });
    turns.start();
    sinceTurn.start();
    work();
    longest = std::max(longest, sinceTurn.nsecsElapsed() / 1e6);
    return longest;
}

int measure(int argc, char** argv, bool photos) {
    QTemporaryDir home;
    bench_support::useHome(home.path());
    QApplication qt(argc, argv);
    bench_support::LaunchedStudio studio;
    kit::data::Context& context = *studio.delegado().managedObjectContext();
    context.undoManager()->disableUndoRegistration();
    bench_support::fillStudio(context, kArtworks, false, 100);
    const kit::data::ObjectList artworks = bench_support::artworksInOrder(context);
    if (photos) bench_support::givePhotos(artworks, home.path() + "/photos");

    KRMContrladorMatrizConFotos controller;
    controller.setEntityName(QStringLiteral("Obras"));
    controller.setManagedObjectContext(&context);
    controller.setContent(artworks);
    const QString reportPdf = home.path() + "/report.pdf";
    const QString barePdf = home.path() + "/bare.pdf";

    // Where the time goes: composing alone, then laying the composed text out in pages alone.
    QElapsedTimer step;
    step.start();
    auto probe = std::make_shared<KRMEditorialListaPrecios>(nullptr, nullptr, &controller, false);
    probe->componer();
    const double composeMs = step.nsecsElapsed() / 1e6;
    double layoutMs = 0;
    {
        QOREditorialVista view(probe);
        const std::unique_ptr<kit::text::PrintOperation> operation = probe->operacionImpresion(&view);
        const kit::text::PrintOperation::CurrentScope scope(operation.get());
        step.restart();
        view.pageCount();
        layoutMs = step.nsecsElapsed() / 1e6;
    }
    probe.reset();

    malloc_trim(0);
    const qint64 startKb = bench_support::statusKilobytes("VmRSS:");
    const bool peakKnown = bench_support::resetPeak();
    QElapsedTimer clock;
    clock.start();
    int pages = 0;
    const double blockedMs = longestBlockMs([&] {
        auto list = std::make_shared<KRMEditorialListaPrecios>(nullptr, nullptr, &controller, false);
        pages = bench_support::printToPdf(list, reportPdf, "price list");
    });
    const double reportMs = clock.nsecsElapsed() / 1e6;
    const qint64 peakKb = bench_support::statusKilobytes("VmHWM:");
    malloc_trim(0);
    const qint64 afterKb = bench_support::statusKilobytes("VmRSS:");

    clock.restart();
    barePages(artworks, std::max(1, pages), barePdf);
    const double bareMs = clock.nsecsElapsed() / 1e6;

    const char* what = photos ? "with photos" : "without photos";
    std::printf("Price list of %d artworks %s, %d pages: %.0f ms, bare pages %.0f ms, ratio %.2f (target at "
                "most 1.5); file %.1f MB\n",
                kArtworks, what, pages, reportMs, bareMs, reportMs / bareMs,
                QFileInfo(reportPdf).size() / 1048576.0);
    if (peakKnown)
        std::printf("Price list %s: memory growth %.0f MB at the peak (target at most 300), %.0f MB after "
                    "(target at most 50)\n",
                    what, (peakKb - startKb) / 1024.0, (afterKb - startKb) / 1024.0);
    std::printf("Price list %s: event loop unserved at most %.0f ms (target at most 100); composing alone "
                "%.0f ms, laying out alone %.0f ms\n",
                what, blockedMs, composeMs, layoutMs);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) return measure(argc, argv, QByteArray(argv[1]) == "photos");
    for (const char* kind : {"photos", "none"})
        if (!bench_support::runInOwnProcess(argv[0], kind, "the price list")) return 1;
    return 0;
}
