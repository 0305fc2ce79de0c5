/*
 * Writes each diagnostic line to standard output as UTF-8 and flushes it immediately.
 */
#include "kit/core/Diagnostic.h"

#include <cstdio>

namespace kit {

void writeDiagnostic(const QString& line) {
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace kit
