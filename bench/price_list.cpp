// Printing the price list of 1,000 artworks with photos to a PDF file, measured against a bare
// QTextDocument holding the same text and the same pictures (decoded from the same files and
// bounded to the same 300 dpi of their printed size) written by QPdfWriter in the same run.
// Target: a ratio of at most 1.5, a file of at most 30 MB. Prints the ratio, the file's size and
// the peak memory growth of the report.

#include "support/LaunchedStudio.h"
#include "support/Memory.h"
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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

constexpr int kArtworks = 1000;
constexpr int kRounds = 3;

// The same rows as the report, straight into a document and a PDF writer.
void bareDocument(const kit::data::ObjectList& artworks, const QString& path) {
    QTextDocument document;
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Price list: Artworks\nPrinted : today\n\n"));
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    QTextTable* table = cursor.insertTable(int(artworks.size()), 4, format);
    for (int row = 0; row < artworks.size(); ++row)
        bench_support::insertBareRow(document, table, row, static_cast<const KRMObraMO*>(artworks[row]));
    bench_support::printBare(document, path);
}

void report(KRMContrladorMatrizConFotos* artworks, const QString& path) {
    auto list = std::make_shared<KRMEditorialListaPrecios>(nullptr, nullptr, artworks, false);
    bench_support::printToPdf(list, path, "price list");
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench_support::useHome(home.path());
    QApplication qt(argc, argv);
    bench_support::LaunchedStudio studio;

    kit::data::Context& context = *studio.delegado().managedObjectContext();
    bench_support::fillStudio(context, kArtworks, false, 100);
    const kit::data::ObjectList artworks = bench_support::artworksInOrder(context);
    bench_support::givePhotos(artworks, home.path() + "/photos");

    KRMContrladorMatrizConFotos controller;
    controller.setEntityName(QStringLiteral("Obras"));
    controller.setManagedObjectContext(&context);
    controller.setContent(artworks);

    const QString reportPdf = home.path() + "/report.pdf";
    const QString barePdf = home.path() + "/bare.pdf";
    // Warm both paths once, so the page cache and the codecs' tables are in neither figure.
    bareDocument(artworks, barePdf);
    report(&controller, reportPdf);

    malloc_trim(0);
    const qint64 before = bench_support::statusKilobytes("VmRSS:");
    const bool peakKnown = bench_support::resetPeak();
    report(&controller, reportPdf);
    const double growth = double(bench_support::statusKilobytes("VmHWM:") - before) / 1024.0;

    std::vector<double> bare, ours;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        bareDocument(artworks, barePdf);
        bare.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        report(&controller, reportPdf);
        ours.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double size = double(QFileInfo(reportPdf).size()) / (1024.0 * 1024.0);
    std::printf(
        "Price list of %d artworks with photos: %.0f ms, bare document %.0f ms, ratio %.2f (target <= 1.5)\n",
        kArtworks, bench_support::median(ours), bench_support::median(bare),
        bench_support::median(ours) / bench_support::median(bare));
    std::printf("Price list file: %.1f MB (target <= 30), bare document file %.1f MB\n", size,
                double(QFileInfo(barePdf).size()) / (1024.0 * 1024.0));
    if (peakKnown) std::printf("Price list peak memory growth: %.1f MB\n", growth);
    return 0;
}
