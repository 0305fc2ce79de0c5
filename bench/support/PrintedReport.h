#pragma once

#include <QString>

#include <memory>

class QOREditorialCtr;
class QTextCursor;
class QTextDocument;
class QUrl;

namespace bench_support {

// Prints the report through its print view to the PDF file at `path`, without the print panel, as
// the print sequence does; a failure ends the benchmark, naming `what` could not be printed.
void printToPdf(const std::shared_ptr<QOREditorialCtr>& report, const QString& path, const char* what);

// For the bare references: the photo file decoded to at most `decodedSide` pixels, kept in the
// document as the resource `name` and put at the cursor `shownSide` points on its long side; and
// the document printed by QPdfWriter on A4 at 1200 dpi.
void insertPhoto(QTextDocument& document, QTextCursor cursor, const QString& file, const QUrl& name,
                 int decodedSide, double shownSide);
void printBare(QTextDocument& document, const QString& path);

} // namespace bench_support
