#pragma once

#include <QString>

namespace kit {

// One line on standard output, where the program's diagnostics go.
void writeDiagnostic(const QString& line);

} // namespace kit
