#pragma once

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace kit::ui {

struct PrintPanelOptions {
    bool showsPaperSize = false;
    bool showsOrientation = false;
};

// What the print panel shows and prints.
struct PrintJob {
    // Lays the document out for the printer's paper and answers its number of pages.
    std::function<int(QPrinter* printer)> countPages;
    // Draws page `page` (from 1) of the last layout with the painter's origin at the paper's
    // top-left corner, in points.
    std::function<void(QPainter& painter, int page)> drawPage;
    // Prints every page on the printer; false when nothing could be printed.
    std::function<bool(QPrinter* printer)> print;
};

// The print panel: the pages as they will print, one at a time and each drawn when shown, the
// paper size and orientation when the options show them, and the platform print dialog to choose
// a printer or a PDF file. When the user prints, the job prints on the printer and its answer is
// returned; Cancel returns false. An installed Answerer answers in place of the user: a PDF file
// to print to, or Cancel.
bool runPrintPanel(QPrinter& printer, const PrintJob& job, const PrintPanelOptions& options,
                   QWidget* parent = nullptr);

} // namespace kit::ui
