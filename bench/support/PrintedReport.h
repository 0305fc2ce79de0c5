#pragma once

#include <QString>

#include <memory>

class QOREditorialCtr;

namespace bench_support {

// Prints the report through its print view to the PDF file at `path`, without the print panel, as
// the print sequence does; a failure ends the benchmark, naming `what` could not be printed.
void printToPdf(const std::shared_ptr<QOREditorialCtr>& report, const QString& path, const char* what);

} // namespace bench_support
