/*
 * Writes PDF files by two routes. printToPdf takes a report through its own view and print
 * operation; insertPhoto and printBare build and print a plain QTextDocument, with no report code
 * involved.
 */
#include "support/PrintedReport.h"

#include "reports/QOREditorialCtr.h"
#include "reports/QOREditorialVista.h"

#include "kit/text/PrintOperation.h"

#include <QImageReader>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace bench_support {

void printToPdf(const std::shared_ptr<QOREditorialCtr>& report, const QString& path, const char* what) {
    QOREditorialVista view(report);
    report->componer();
    std::unique_ptr<kit::text::PrintOperation> operation = report->operacionImpresion(&view);
    operation->setShowsPrintPanel(false);
    operation->setOutputFile(path);
    if (!operation->runOperation()) {
        std::fprintf(stderr, "the %s could not be printed: %s\n", what,
                     qPrintable(operation->error().reason));
        // std::exit does not unwind the stack, so the view and the operation are not destroyed on
        // this path.
        std::exit(1);
    }
}

void insertPhoto(QTextDocument& document, QTextCursor cursor, const QString& file, const QUrl& name,
                 int decodedSide, double shownSide) {
    QImageReader reader(file);
    // The size is set before read(), so the reader delivers the picture already reduced: 800 x 600
    // with a decodedSide of 400 gives 400 x 300.
    reader.setScaledSize(reader.size().scaled(decodedSide, decodedSide, Qt::KeepAspectRatio));
    const QImage picture = reader.read();
    // The image format below refers to the picture by this name alone, so both must use the same
    // one.
    document.addResource(QTextDocument::ImageResource, name, picture);
    QTextImageFormat image;
    image.setName(name.toString());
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

} // namespace bench_support
