#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace kit::ui {

struct PrintPanelOptions {
    bool showsPaperSize = false;
    bool showsOrientation = false;
};

// Draws the document on `printer`; `preview` is true while the panel shows the pages. False when
// nothing could be drawn.
using PrintRenderer = std::function<bool(QPrinter* printer, bool preview)>;

// The print panel: the pages as they will print, the paper size and orientation when the options
// show them, and the platform print dialog to choose a printer or a PDF file. When the user prints,
// `render` draws on the printer and its answer is returned; Cancel returns false. An installed
// Answerer answers in place of the user: a PDF file to print to, or Cancel.
bool runPrintPanel(QPrinter& printer, const PrintRenderer& render, const PrintPanelOptions& options,
                   QWidget* parent = nullptr);

} // namespace kit::ui
