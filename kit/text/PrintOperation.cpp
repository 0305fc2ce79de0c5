#include "kit/text/PrintOperation.h"

#include "kit/text/LongJob.h"

#include "kit/ui/Panels.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>

namespace kit::text {

namespace {

// One pointer per thread, so jobs on different threads don't see each other.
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
    // An operation destroyed while it is current must not leave a dangling pointer behind for
    // `current()`.
    if (running == this) running = nullptr;
}

PrintOperation* PrintOperation::current() {
    return running;
}

// Scopes nest: the operation that was current before comes back when the scope ends, so scopes
// must end in the reverse order of their making.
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
    // The print dialog proposes the document's name as the name of a file in the current folder: a
    // slash from a record's name must not send it to another folder.
    QString name = jobTitle_.isEmpty() ? tr("Untitled") : jobTitle_;
    name.replace(u'/', u'-');
    printer.setDocName(name);
    if (!showsPrintPanel_) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile_);
    }
    info_.applyTo(printer);
    if (!showsPrintPanel_) return render(printer, parent);
    kit::ui::PrintJob job;
    job.countPages = [this, parent](QPrinter* target) {
        CurrentScope scope(this);
        // A preview cancelled while its pages are laid out shows no page, and no error.
        bool cancelled = false;
        return preparePages(*target, parent, cancelled);
    };
    job.drawPage = [this](QPainter& painter, int page) {
        CurrentScope scope(this);
        drawPage(painter, page);
        currentPage_ = 0;
    };
    job.print = [this, parent](QPrinter* target) { return render(*target, parent); };
    return kit::ui::runPrintPanel(printer, job, panelOptions_, parent);
}

// The paper and margins the printer now has, and the pages of the view laid out for them.
int PrintOperation::preparePages(QPrinter& printer, QWidget* parent, bool& cancelled) {
    const QPageLayout::Orientation orientation = info_.orientation();
    info_.takeFrom(printer);
    if (keepsOrientation_ && info_.orientation() != orientation) {
        info_.setOrientation(orientation);
        printer.setPageOrientation(orientation);
    }
    // Laying a long document out serves the window and may be cancelled: then there are no pages.
    LongJob laying(tr("Preparing the pages…"), parent);
    pageCount_ = std::max(0, view_ ? view_->pageCount() : 0);
    cancelled = laying.wasCancelled();
    if (cancelled) pageCount_ = 0;
    return pageCount_;
}

// The page with its border, the painter in points from the paper's top-left corner.
void PrintOperation::drawPage(QPainter& painter, int page) {
    if (!view_ || page < 1 || page > pageCount_) return;
    currentPage_ = page;
    const QSizeF paper = info_.paperSize();
    const QRectF imageable = info_.imageablePageBounds();
    const double left = std::max(info_.leftMargin(), imageable.x());
    const double top = std::max(info_.topMargin(), paper.height() - imageable.bottom());
    const QRectF rect = view_->rectForPage(page);
    painter.save();
    painter.translate(left, top);
    painter.setClipRect(QRectF(QPointF(0, 0), rect.size()));
    painter.translate(-rect.topLeft());
    view_->drawRect(painter, rect);
    painter.restore();
    view_->drawPageBorder(painter, paper);
}

bool PrintOperation::render(QPrinter& printer, QWidget* parent) {
    CurrentScope scope(this);
    const auto fail = [&](kit::Error error) {
        error_ = std::move(error);
        kit::ui::presentError(error_, parent);
        currentPage_ = pageCount_ = 0;
        return false;
    };
    bool cancelled = false;
    const int pages = preparePages(printer, parent, cancelled);
    if (cancelled) return false;
    if (pages == 0)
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
    // Between pages the window answers (the dialog is modal to it) and the user may cancel.
    QProgressDialog progress(tr("Printing…"), tr("Cancel"), 0, pageCount_, parent);
    progress.setObjectName(QStringLiteral("printProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfterMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    for (int page = 1; page <= pageCount_; ++page) {
        progress.setLabelText(tr("Page %1 of %2").arg(page).arg(pageCount_));
        progress.setValue(page - 1);
        if (progress.wasCanceled()) return cancel(printer, painter);
        if (page > 1) printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        drawPage(painter, page);
        painter.restore();
    }
    currentPage_ = 0;
    progress.setValue(pageCount_);
    if (!painter.end())
        return fail({QStringLiteral("kit.text.print"), 2, tr("The document could not be printed."),
                     tr("The file \"%1\" could not be written.").arg(printer.outputFileName())});
    // An orientation the document keeps is its own, not the user's choice for the next job.
    PrintInfo chosen = info_;
    if (keepsOrientation_) chosen.setOrientation(PrintInfo::shared().orientation());
    PrintInfo::rememberChoice(chosen);
    return true;
}

// A cancelled job leaves no printed file behind and is no failure to show.
bool PrintOperation::cancel(QPrinter& printer, QPainter& painter) {
    if (!printer.abort()) painter.end();
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    currentPage_ = pageCount_ = 0;
    return false;
}

} // namespace kit::text
