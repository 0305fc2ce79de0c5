#pragma once

#include <QColor>

// The two colours of a label that may signal a problem.
namespace KRMColoresLabel {

// The system's red, for a value that needs the user's attention.
QColor alerta();
// The label colour of secondary text, for everything else.
QColor secundario();

} // namespace KRMColoresLabel
