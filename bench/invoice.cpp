// Two figures of the sales section's printing and chart, each as a ratio to a plain reference
// measured in the same run:
// - an invoice of 200 lines with photos printed to a PDF file, against a bare QTextDocument holding
//   the same text and the same pictures (decoded from the same files, bounded to the same 300 dpi
//   of their printed size) written by QPdfWriter. Target: at most 1.5.
// - the sales chart over 10,000 documents for a five-year range, redrawn after the list's filter
//   changes (the controller arranging them again, the series summed, the widget painted), against
//   summing the same documents into the same monthly buckets in a plain loop. Target: at most 3.

#include "support/LaunchedStudio.h"
#include "support/Photos.h"
#include "support/PrintedReport.h"
#include "support/StudioStore.h"

#include "people/KRMGraficoDeVentas.h"
#include "reports/KRMEditorialFactura.h"
#include "reports/KRMEditorialPieFactura.h"
#include "reports/QOREditorialVista.h"
#include "store/KRMObraMO.h"
#include "store/KRMOperacionEncMO.h"

#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"
#include "kit/data/Predicate.h"
#include "kit/text/PrintOperation.h"

#include <QApplication>
#include <QDateEdit>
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
#include <vector>

namespace {

constexpr int kLines = 200;
constexpr int kRounds = 5;

// The invoice's text and pictures, straight into a document and a PDF writer.
void bareInvoice(const kit::data::ObjectList& lines, const QString& path) {
    QTextDocument document;
    document.setDocumentMargin(0);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Estudio\nBILL TO  SHIP TO\nA buyer\n"));
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    QTextTable* table = cursor.insertTable(int(lines.size()) + 16, 6, format);
    for (int row = 0; row < lines.size(); ++row) {
        const kit::data::Object* line = lines[row];
        const auto* artwork = static_cast<const KRMObraMO*>(line->toOne("obra_rel"));
        bench_support::insertPhoto(document, table->cellAt(row, 0).firstCursorPosition(),
                                   artwork->fotoNormalRuta(), QUrl(QStringLiteral("picture:%1").arg(row)),
                                   200, 48);
        table->cellAt(row, 1).firstCursorPosition().insertText(
            artwork->value("nombre").toString() + QChar::LineSeparator +
            artwork->toOne("autor_rel")->value("nombreComun").toString() + QChar::LineSeparator +
            artwork->value("tecnica").toString() + QChar::LineSeparator + "# " + artwork->codigoSetter());
        for (int column = 2; column < 6; ++column)
            table->cellAt(row, column).firstCursorPosition().insertText(line->value("precio").toString());
    }
    bench_support::printBare(document, path);
}

void invoice(kit::controllers::ArrayController* documents, const QString& path) {
    auto report = std::make_shared<KRMEditorialFactura>(documents);
    report->setPieDePagina(std::make_unique<KRMEditorialPieFactura>(documents, report.get()));
    bench_support::printToPdf(report, path, "invoice");
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench_support::useHome(home.path());
    QApplication qt(argc, argv);
    bench_support::LaunchedStudio studio;

    kit::data::Context& context = *studio.delegado().managedObjectContext();
    bench_support::fillStudio(context, kLines, true, 100);

    // The invoice: one document with a line for each artwork, every artwork with its photo.
    kit::data::FetchRequest request;
    request.entityName = QStringLiteral("Obras");
    kit::data::ObjectList artworks = context.fetch(request);
    artworks.resize(kLines);
    bench_support::givePhotos(artworks, home.path() + "/photos");
    kit::data::Object* document = context.insertNewObject(QStringLiteral("Operacion_enc"));
    document->setValue("numero_comprobante", 20001);
    kit::data::ObjectList lines;
    for (int i = 0; i < kLines; ++i) {
        auto* artwork = static_cast<KRMObraMO*>(artworks[i]);
        kit::data::Object* line = context.insertNewObject(QStringLiteral("Operacion_det"));
        line->setValue("cantidad", 1.0);
        line->setValue("precio", 1000.0 + i);
        line->setToOne("obra_rel", artwork);
        line->setToOne("operacion_enc_rel", document);
        lines << line;
    }
    kit::controllers::ArrayController single;
    single.setEntityName(QStringLiteral("Operacion_enc"));
    single.setManagedObjectContext(&context);
    single.setContent({document});
    single.setSelectionIndexes({0});

    const QString reportPdf = home.path() + "/invoice.pdf";
    const QString barePdf = home.path() + "/bare.pdf";
    bareInvoice(lines, barePdf); // warm both paths once
    invoice(&single, reportPdf);
    std::vector<double> bare, ours;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        bareInvoice(lines, barePdf);
        bare.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        invoice(&single, reportPdf);
        ours.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "Invoice of %d lines with photos: %.0f ms, bare document %.0f ms, ratio %.2f (target <= 1.5)\n",
        kLines, bench_support::median(ours), bench_support::median(bare),
        bench_support::median(ours) / bench_support::median(bare));

    // The chart: the section's controller of documents, arranged by number as the list shows them,
    // its filter moved between two five-year ranges.
    // Every document of the studio within the five years.
    const QDate first(2020, 9, 13);
    kit::data::FetchRequest sales;
    sales.entityName = QStringLiteral("Operacion_enc");
    for (kit::data::Object* sale : context.fetch(sales))
        sale->setValue("fecha", QDateTime(first.addDays(sale->value("numero_comprobante").toInt() % 1820),
                                          QTime(11, 0)));
    kit::controllers::ArrayController list;
    list.setEntityName(QStringLiteral("Operacion_enc"));
    list.setSortDescriptors({{QStringLiteral("numero_comprobante"), false}});
    list.setManagedObjectContext(&context);
    list.fetch();
    QDateEdit from, to;
    from.setDate(first);
    to.setDate(first.addYears(5).addDays(-1));
    KRMGraficoDeVentas chart;
    chart.matrizOpEnc = &list;
    chart.desdeDP = &from;
    chart.hastaDP = &to;
    chart.resize(600, 200);
    chart.awakeFromNib();
    const auto range = [&](int shift) {
        return kit::data::Predicate::parse(
            QStringLiteral("fecha >= %@ and fecha < %@"),
            {QDateTime(first.addDays(-shift), QTime(0, 0)), QDateTime(first.addYears(5), QTime(0, 0))});
    };
    const kit::data::Predicate ranges[] = {range(0), range(1)};
    const QDate start = primerDiaDelMes(first);
    const auto plainLoop = [&](const kit::data::ObjectList& documents) {
        std::vector<double> buckets(61, 0.0);
        for (const kit::data::Object* object : documents) {
            const auto* sale = static_cast<const KRMOperacionEncMO*>(object);
            const QDate day = sale->value("fecha").toDateTime().date();
            const int index = (day.year() - start.year()) * 12 + day.month() - start.month();
            if (index >= 0 && index < int(buckets.size())) buckets[size_t(index)] += sale->total();
        }
        return buckets;
    };
    std::vector<double> loop, redraw;
    double checksum = 0;
    for (int round = 0; round < kRounds * 2; ++round) {
        QElapsedTimer clock;
        clock.start();
        list.setFilterPredicate(ranges[round % 2]);
        const QPixmap drawn = chart.grab();
        redraw.push_back(double(clock.nsecsElapsed()) / 1e6);
        const kit::data::ObjectList shown = list.arrangedObjects();
        clock.restart();
        const std::vector<double> buckets = plainLoop(shown);
        loop.push_back(double(clock.nsecsElapsed()) / 1e6);
        checksum += buckets[1] + drawn.width();
    }
    std::printf("Sales chart of %lld documents over five years, redrawn after a filter change: %.1f ms, "
                "plain loop %.1f ms, ratio %.2f (target <= 3)%s\n",
                static_cast<long long>(list.arrangedObjects().size()), bench_support::median(redraw),
                bench_support::median(loop), bench_support::median(redraw) / bench_support::median(loop),
                checksum > 0 ? "" : " (nothing summed)");
    return 0;
}
