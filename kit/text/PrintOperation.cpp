#include "kit/text/PrintOperation.h"

#include "kit/ui/Panels.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>

namespace kit::text {

namespace {

thread_local PrintOperation* running = nullptr;

// A job that takes longer than this shows its progress.
constexpr int kProgressAfterMs = 400;

QString tr(const char* text) {
    return QCoreApplication::translate("kit::text::PrintOperation", text);
}

} // namespace

PrintOperation::PrintOperation(PrintView* view, const PrintInfo& info)
    : view_(view)
    , info_(info) {}

PrintOperation::~PrintOperation() {
    if (running == this) running = nullptr;
}

PrintOperation* PrintOperation::current() {
    return running;
}

PrintOperation::CurrentScope::CurrentScope(PrintOperation* operation)
    : previous_(running) {
    running = operation;
}

PrintOperation::CurrentScope::~CurrentScope() {
    running = previous_;
}

bool PrintOperation::runOperation(QWidget* parent) {
    error_ = {};
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobTitle_.isEmpty() ? tr("Untitled") : jobTitle_);
    if (!showsPrintPanel_) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile_);
    }
    info_.applyTo(printer);
    if (!showsPrintPanel_) return render(printer, false, parent);
    return kit::ui::runPrintPanel(
        printer, [&](QPrinter* target, bool preview) { return render(*target, preview, parent); },
        panelOptions_, parent);
}

bool PrintOperation::render(QPrinter& printer, bool preview, QWidget* parent) {
    CurrentScope scope(this);
    const QPageLayout::Orientation orientation = info_.orientation();
    info_.takeFrom(printer);
    if (keepsOrientation_ && info_.orientation() != orientation) {
        info_.setOrientation(orientation);
        printer.setPageOrientation(orientation);
    }
    const auto fail = [&](kit::Error error) {
        error_ = std::move(error);
        if (!preview) kit::ui::presentError(error_, parent);
        currentPage_ = pageCount_ = 0;
        return false;
    };
    pageCount_ = std::max(0, view_ ? view_->pageCount() : 0);
    if (pageCount_ == 0)
        return fail({QStringLiteral("kit.text.print"), 1, tr("The paper is too small to print on."),
                     tr("A page needs more than 10 points of height between its margins and its footer. "
                        "Choose a larger paper size.")});
    QPainter painter;
    if (!painter.begin(&printer))
        return fail({QStringLiteral("kit.text.print"), 2, tr("The document could not be printed."),
                     printer.outputFormat() == QPrinter::PdfFormat
                         ? tr("The file \"%1\" could not be written.").arg(printer.outputFileName())
                         : tr("The printer is not available.")});
    const double scale = printer.resolution() / 72.0;
    const QSizeF paper = info_.paperSize();
    const QRectF imageable = info_.imageablePageBounds();
    const double left = std::max(info_.leftMargin(), imageable.x());
    const double top = std::max(info_.topMargin(), paper.height() - imageable.bottom());
    // Between pages the window answers (the dialog is modal to it) and the user may cancel; the
    // preview's pages are drawn while the print panel is the window in front.
    QWidget* owner =
        preview && QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent;
    QProgressDialog progress(preview ? tr("Preparing the pages…") : tr("Printing…"), tr("Cancel"), 0,
                             pageCount_, owner);
    progress.setObjectName(QStringLiteral("printProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfterMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    for (int page = 1; page <= pageCount_; ++page) {
        progress.setLabelText(tr("Page %1 of %2").arg(page).arg(pageCount_));
        progress.setValue(page - 1);
        if (progress.wasCanceled()) return cancel(printer, painter, preview);
        currentPage_ = page;
        if (page > 1) printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        const QRectF rect = view_->rectForPage(page);
        painter.save();
        painter.translate(left, top);
        painter.setClipRect(QRectF(QPointF(0, 0), rect.size()));
        painter.translate(-rect.topLeft());
        view_->drawRect(painter, rect);
        painter.restore();
        view_->drawPageBorder(painter, paper);
        painter.restore();
    }
    currentPage_ = 0;
    progress.setValue(pageCount_);
    if (!painter.end())
        return fail({QStringLiteral("kit.text.print"), 2, tr("The document could not be printed."),
                     tr("The file \"%1\" could not be written.").arg(printer.outputFileName())});
    if (!preview) {
        // An orientation the document keeps is its own, not the user's choice for the next job.
        PrintInfo chosen = info_;
        if (keepsOrientation_) chosen.setOrientation(PrintInfo::shared().orientation());
        PrintInfo::rememberChoice(chosen);
    }
    return true;
}

// A cancelled job leaves no printed file behind and is no failure to show.
bool PrintOperation::cancel(QPrinter& printer, QPainter& painter, bool preview) {
    if (!printer.abort()) painter.end();
    if (!preview && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    currentPage_ = pageCount_ = 0;
    return false;
}

} // namespace kit::text
