#include "support/PrintedReport.h"

#include "reports/QOREditorialCtr.h"
#include "reports/QOREditorialVista.h"

#include "kit/text/PrintOperation.h"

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
        std::exit(1);
    }
}

} // namespace bench_support
