/*
 * Takes two routes to a PDF: a report goes through its own view and print operation, while a bare
 * document is filled with photos and table rows and then handed to QPdfWriter. On the bare route
 * the rows must be inserted before the document is printed. A photo passes through two sizes, one
 * in pixels for decoding and one in points for the page.
 */
#include "support/PrintedReport.h"

#include "reports/QOREditorialCtr.h"
#include "reports/QOREditorialVista.h"
#include "store/KRMObraMO.h"

#include "kit/text/LongJob.h"
#include "kit/text/PrintOperation.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace bench_support {

int printToPdf(const std::shared_ptr<QOREditorialCtr>& report, const QString& path, const char* what) {
    QOREditorialVista view(report);
    {
        // Composed as the print sequence composes, serving the event loop.
        kit::text::LongJob job(QStringLiteral("Preparing the report…"), nullptr);
        // The view already exists here, and the job ends with this block, before the print
        // operation is made.
        report->componer();
    }
    std::unique_ptr<kit::text::PrintOperation> operation = report->operacionImpresion(&view);
    operation->setShowsPrintPanel(false);
    operation->setOutputFile(path);
    if (!operation->runOperation()) {
        std::fprintf(stderr, "the %s could not be printed: %s\n", what,
                     qPrintable(operation->error().reason));
        std::exit(1);
    }
    return operation->pageCount();
}

void insertPhoto(QTextDocument& document, QTextCursor cursor, const QString& file, const QUrl& name,
                 int decodedSide, double shownSide) {
    QImageReader reader(file);
    // The scaled size is set before reading, so the reader delivers the small picture directly:
    // 800 by 600 with a side of 300 gives 300 by 225.
    reader.setScaledSize(reader.size().scaled(decodedSide, decodedSide, Qt::KeepAspectRatio));
    const QImage picture = reader.read();
    document.addResource(QTextDocument::ImageResource, name, picture);
    QTextImageFormat image;
    image.setName(name.toString());
    // Only the shown size changes here, the pixels stay: 300 by 225 shown at 72 becomes 72 by 54
    // points.
    const QSizeF size = QSizeF(picture.size()).scaled(shownSide, shownSide, Qt::KeepAspectRatio);
    image.setWidth(size.width());
    image.setHeight(size.height());
    cursor.insertImage(image);
}

void printBare(QTextDocument& document, const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(1200);
    document.print(&writer);
}

void insertBareRow(QTextDocument& document, QTextTable* table, int row, const KRMObraMO* artwork) {
    // The row number makes the resource name unique within one table; a repeated name would
    // replace the earlier picture. Without a file the first cell stays empty.
    if (QFileInfo::exists(artwork->fotoNormalRuta()))
        insertPhoto(document, table->cellAt(row, 0).firstCursorPosition(), artwork->fotoNormalRuta(),
                    QUrl(QStringLiteral("picture:%1").arg(row)), 300, 72);
    // A line separator breaks the line inside one paragraph. The artwork must have an author,
    // whose name is read through the relationship.
    table->cellAt(row, 1).firstCursorPosition().insertText(
        artwork->value("nombre").toString() + QChar::LineSeparator +
        artwork->toOne("autor_rel")->value("nombreCompleto").toString());
    table->cellAt(row, 2).firstCursorPosition().insertText(artwork->codigoSetter() + QChar::LineSeparator +
                                                           artwork->value("tecnica").toString() +
                                                           QChar::LineSeparator + artwork->medidas());
    table->cellAt(row, 3).firstCursorPosition().insertText(artwork->value("precio").toString());
}

} // namespace bench_support
