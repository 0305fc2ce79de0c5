// Printing an exhibition of 500 artworks with photos to PDF through its report (compose, lay out in
// pages, print with the footer), against a bare QTextDocument of the same text and pictures printed
// to PDF in the same run: target at most 1.5. Prints the ratio.

#include "support/LaunchedStudio.h"
#include "support/Photos.h"

#include "reports/KRMEditorialMuestra.h"
#include "reports/QOREditorialVista.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMMuestraEncMO.h"
#include "store/KRMObraMO.h"

#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"
#include "kit/text/PrintOperation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The artworks and rounds may be given on the command line, for a quicker look.
int kArtworks = 500;
int kRounds = 3;

// Rounds given on the command line may be even in number; two rounds yield the slower one. main
// keeps at least one round, so the list is never empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same content as the report: the heading, the exhibition's photo, then a table of a row per
// artwork (its photo at 72 points, title and author, code, price), read from the same files.
void printBare(const QString& exhibitionPhoto, const QStringList& photos, const QString& path) {
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Mareas\nAna Paz\nIndividual exhibition\n\n\n"));
    const QImage photo(exhibitionPhoto);
    // The picture is registered under the same name that the image format uses below; the document
    // finds it only if the two agree.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("muestra")), photo);
    QTextImageFormat big;
    big.setName(QStringLiteral("muestra"));
    big.setWidth(250);
    // Keeps the proportions: a 600 × 800 photo at width 250 is about 333 high. The lower bound of
    // 1 avoids dividing by zero when the file could not be read.
    big.setHeight(250.0 * photo.height() / std::max(1, photo.width()));
    cursor.insertImage(big);
    cursor.insertText(QStringLiteral("\n\nMuseo del Mar\n\nOpening: Mar 14, 2026\n\n\n\n"));
    QTextTable* table = cursor.insertTable(int(photos.size()), 4);
    for (int row = 0; row < photos.size(); ++row) {
        const QImage thumbnail(photos[row]);
        // One name per row, because a resource added again under the same name would replace the
        // earlier picture.
        const QString name = QStringLiteral("obra%1").arg(row);
        document.addResource(QTextDocument::ImageResource, QUrl(name), thumbnail);
        QTextImageFormat small;
        small.setName(name);
        small.setHeight(72);
        // With the height fixed at 72, a 600 × 800 photo comes out 54 wide.
        small.setWidth(72.0 * thumbnail.width() / std::max(1, thumbnail.height()));
        table->cellAt(row, 0).firstCursorPosition().insertImage(small);
        // The photos arrive in reverse order of creation, so the numbers count down: with 500
        // artworks, row 0 is "Artwork 500", code P-500, price $50000.00. This holds only while the
        // list has one photo per artwork.
        table->cellAt(row, 1).firstCursorPosition().insertText(
            QStringLiteral("Artwork %1\nPaz, Ana").arg(kArtworks - row));
        table->cellAt(row, 2).firstCursorPosition().insertText(QStringLiteral("P-%1").arg(kArtworks - row));
        table->cellAt(row, 3).firstCursorPosition().insertText(
            QStringLiteral("$%1.00").arg(100 * (kArtworks - row)));
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The margins are given as left, top, right and bottom, so the larger 90 points lie at the
    // foot of the page.
    printer.setPageMargins(QMarginsF(36, 36, 36, 90), QPageLayout::Point);
    document.print(&printer);
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for a text that is not a number, and the bound turns that, or a negative count,
    // into 1, so neither the table nor the list of times is empty.
    if (argc > 1) kArtworks = std::max(1, std::atoi(argv[1]));
    if (argc > 2) kRounds = std::max(1, std::atoi(argv[2]));
    QTemporaryDir home;
    bench_support::useHome(home.path());
    // Set after the temporary home and before QApplication, which reads it on construction; it
    // replaces any platform the caller had chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    bench_support::nameApplication();
    bench_support::LaunchedStudio studio;
    kit::data::Context& context = *studio.delegado().managedObjectContext();

    auto* author = context.insertNewObject(QStringLiteral("Contactos"));
    author->setValue(QStringLiteral("nombre"), QStringLiteral("Ana"));
    author->setValue(QStringLiteral("apellido"), QStringLiteral("Paz"));
    auto* exhibition =
        dynamic_cast<KRMMuestraEncMO*>(context.insertNewObject(QStringLiteral("Muestras_enc")));
    exhibition->setValue(QStringLiteral("nombre"), QStringLiteral("Mareas"));
    exhibition->setValue(QStringLiteral("lugar"), QStringLiteral("Museo del Mar"));
    exhibition->setValue(QStringLiteral("individual"), true);
    // The bare document later reads this same stored file through the exhibition's path, so a
    // failure here ends the run.
    if (!exhibition->generarYGrabarImagenOriginal(bench_support::photoLike(999, QSize(600, 800)), {}))
        return 1;
    kit::data::ObjectList lines;
    QStringList photos;
    for (int i = 0; i < kArtworks; ++i) {
        auto* artwork = dynamic_cast<KRMObraMO*>(context.insertNewObject(QStringLiteral("Obras")));
        artwork->setValue(QStringLiteral("nombre"), QStringLiteral("Artwork %1").arg(i + 1));
        artwork->setValue(QStringLiteral("codigoParticular"), QStringLiteral("P-%1").arg(i + 1));
        // Prices follow the artwork's number, 100 for the first and 200 for the second, which lets
        // printBare work them out without reading the records.
        artwork->setValue(QStringLiteral("precio"), 100.0 * (i + 1));
        artwork->setToOne(QStringLiteral("autor_rel"), author);
        // QImageWriter does not create missing folders, so the photo's folder has to exist before
        // the file is written.
        QDir().mkpath(QFileInfo(artwork->fotoNormalRuta()).path());
        QImageWriter writer(artwork->fotoNormalRuta(), "jpeg");
        writer.setQuality(80);
        writer.write(bench_support::photoLike(i, QSize(600, 800)));
        auto* line = context.insertNewObject(QStringLiteral("Muestras_det_obras"));
        line->setToOne(QStringLiteral("muestra_enc_rel"), exhibition);
        line->setToOne(QStringLiteral("obra_rel"), artwork);
        // Lines and photos are both prepended, so the same position in the two lists belongs to
        // the same artwork and the last one made comes first. Changing one list alone would break
        // the match with printBare.
        lines.prepend(line);
        photos.prepend(artwork->fotoNormalRuta());
    }
    // Contains the one exhibition, selected, while the second controller carries its artwork
    // lines; the report is built from this pair.
    KRMContrladorMatrizConFotos exhibitions;
    exhibitions.setEntityName(QStringLiteral("Muestras_enc"));
    exhibitions.setManagedObjectContext(&context);
    exhibitions.setContent({exhibition});
    exhibitions.setSelectionIndex(0);
    kit::controllers::ArrayController lineController;
    lineController.setContent(lines);

    const QString reportPdf = home.filePath(QStringLiteral("report.pdf"));
    const QString barePdf = home.filePath(QStringLiteral("bare.pdf"));
    // Makes a new report and view for each call, so nothing composed in one round is reused by the
    // next. The result tells whether printing succeeded.
    const auto report = [&] {
        auto editorial = std::make_shared<KRMEditorialMuestra>(&exhibitions, &lineController);
        QOREditorialVista view(editorial);
        editorial->componer();
        std::unique_ptr<kit::text::PrintOperation> operation = editorial->operacionImpresion(&view);
        operation->setShowsPrintPanel(false);
        operation->setOutputFile(reportPdf);
        return operation->runOperation();
    };
    std::vector<double> reportTimes, bareTimes;
    // There is no warm-up round here: the first one counts, and with three rounds the median drops
    // it if it is the slowest.
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        // A failed print ends the program with an error, so its time never enters the ratio.
        if (!report()) return 1;
        reportTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        // Loads the pictures from disk again in each round, so decoding them is part of the
        // reference time.
        printBare(exhibition->fotoOriginalRuta(), photos, barePdf);
        bareTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double reportMs = median(reportTimes);
    const double bareMs = median(bareTimes);
    std::printf("Exhibition of %d artworks with photos to PDF: report %.0f ms, bare QTextDocument %.0f ms, "
                "ratio %.2f (target <= 1.5)\n",
                kArtworks, reportMs, bareMs, reportMs / bareMs);
    return 0;
}
