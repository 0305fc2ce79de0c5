#pragma once

#include <QString>

#include <memory>

class KRMObraMO;
class QOREditorialCtr;
class QTextCursor;
class QTextDocument;
class QTextTable;
class QUrl;

namespace bench_support {

// Composes the report and prints it through its print view to the PDF file at `path`, without the
// print panel, as the print sequence does, and answers its number of pages; a failure ends the benchmark,
// naming `what` could not be printed.
int printToPdf(const std::shared_ptr<QOREditorialCtr>& report, const QString& path, const char* what);

// For the bare references: the photo file decoded to at most `decodedSide` pixels, kept in the
// document as the resource `name` and put at the cursor `shownSide` points on its long side; and
// the document printed by QPdfWriter on A4 at 1200 dpi.
void insertPhoto(QTextDocument& document, QTextCursor cursor, const QString& file, const QUrl& name,
                 int decodedSide, double shownSide);
void printBare(QTextDocument& document, const QString& path);
// The price list's row of the artwork in a bare reference: its mid-size photo, when it has one,
// decoded at 300 dpi of 72 points, its title and author, details and price.
void insertBareRow(QTextDocument& document, QTextTable* table, int row, const KRMObraMO* artwork);

} // namespace bench_support
