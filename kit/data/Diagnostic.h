#pragma once

#include <QString>

namespace kit::data {

// One line on standard output, where the program's diagnostics go.
void writeDiagnostic(const QString& line);

} // namespace kit::data
