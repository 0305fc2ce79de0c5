/*
 * Takes a print job from preview to paper or PDF. With an Answerer installed, no window appears:
 * its answer either cancels or names the PDF file to print to. Otherwise a modal panel shows the
 * preview, changes the page setup on request and opens the platform print dialog. All these steps
 * work on the caller's one printer object, so a paper chosen in the page setup applies to both
 * preview and printing. The answer is what the job's own print function returned, or false when it
 * never ran.
 */
#include "kit/ui/PrintPanel.h"

#include "kit/ui/PagePreview.h"
#include "kit/ui/Panels.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kit::ui {

namespace {

class PrintPanel : public QDialog {
public:
    // The job is copied, but the printer is only referenced and must outlive the panel.
    PrintPanel(QPrinter& printer, const PrintJob& job, const PrintPanelOptions& options, QWidget* parent)
        : QDialog(parent)
        , printer_(printer)
        , job_(job)
        , showsOrientation_(options.showsOrientation) {
        setObjectName(QStringLiteral("printPanel"));
        setWindowTitle(tr("Print"));
        auto* layout = new QVBoxLayout(this);
        // The preview knows nothing of jobs: these callbacks supply the printer when counting and
        // pass page numbers on when drawing.
        preview_ = new PagePreview(
            printer_, [this] { return job_.countPages(&printer_); },
            [this](QPainter& painter, int page) { job_.drawPage(painter, page); }, this);
        preview_->setObjectName(QStringLiteral("printPreview"));
        layout->addWidget(preview_, 1);

        auto* pages = new QHBoxLayout;
        auto* previous = new QToolButton(this);
        previous->setObjectName(QStringLiteral("previousPageButton"));
        previous->setArrowType(Qt::LeftArrow);
        previous->setToolTip(tr("Previous page"));
        auto* shown = new QLabel(this);
        shown->setObjectName(QStringLiteral("pageLabel"));
        shown->setAlignment(Qt::AlignCenter);
        // Room for five-digit numbers is reserved at once, so the arrow buttons do not shift as
        // the text grows.
        shown->setMinimumWidth(
            shown->fontMetrics().horizontalAdvance(tr("Page %1 of %2").arg(88888).arg(88888)));
        auto* next = new QToolButton(this);
        next->setObjectName(QStringLiteral("nextPageButton"));
        next->setArrowType(Qt::RightArrow);
        next->setToolTip(tr("Next page"));
        pages->addStretch();
        pages->addWidget(previous);
        pages->addWidget(shown);
        pages->addWidget(next);
        pages->addStretch();
        layout->addLayout(pages);
        // No range check is needed in either handler, because setCurrentPage keeps the page within
        // the document.
        connect(previous, &QToolButton::clicked, this,
                [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
        connect(next, &QToolButton::clicked, this,
                [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
        // The preview first lays out when painted or paged, after this connection exists, so the
        // first count reaches the label. On page 1 of 3 only the next button is enabled; with no
        // pages the text is empty and both are disabled.
        connect(preview_, &PagePreview::pageShown, this, [previous, next, shown](int page, int count) {
            shown->setText(count > 0 ? tr("Page %1 of %2").arg(page).arg(count) : QString());
            previous->setEnabled(page > 1);
            next->setEnabled(page < count);
        });

        auto* buttons = new QDialogButtonBox(this);
        // Either option brings the button, since Qt's page setup dialog covers both paper size and
        // orientation.
        if (options.showsPaperSize || options.showsOrientation) {
            QPushButton* paper = buttons->addButton(tr("Page Setup…"), QDialogButtonBox::ActionRole);
            paper->setObjectName(QStringLiteral("pageSetupButton"));
            connect(paper, &QPushButton::clicked, this, &PrintPanel::pageSetup);
        }
        QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        QPushButton* print = buttons->addButton(tr("Print…"), QDialogButtonBox::AcceptRole);
        print->setObjectName(QStringLiteral("printButton"));
        print->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // The button is tied to print rather than to accept, so the panel stays open behind the
        // platform dialog.
        connect(print, &QPushButton::clicked, this, &PrintPanel::print);
        layout->addWidget(buttons);
        resize(640, 760);
    }

    bool printed() const { return printed_; }

private:
    void pageSetup() {
        QPageSetupDialog dialog(&printer_, this);
        dialog.setObjectName(QStringLiteral("pageSetupPanel"));
        // A document that keeps its orientation offers none to choose: Qt's page setup has the
        // orientation's buttons in a box of their own.
        if (!showsOrientation_)
            if (auto* portrait = dialog.findChild<QRadioButton*>(QStringLiteral("portrait")))
                portrait->parentWidget()->hide();
        // The dialog has changed the printer itself by now, so pages must be counted again for the
        // new paper. Cancelling keeps the current layout.
        if (dialog.exec() == QDialog::Accepted) preview_->updatePreview();
    }

    void print() {
        QPrintDialog dialog(&printer_, this);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        // Cancelling here returns to the preview, where the user can still change the page setup
        // or try again.
        if (dialog.exec() != QDialog::Accepted) return;
        // Stored before accept ends the modal loop. The panel closes even if the job reports
        // false, so printed_ carries the outcome, not the dialog's result code.
        printed_ = job_.print(&printer_);
        accept();
    }

    QPrinter& printer_;
    PrintJob job_;
    bool showsOrientation_;
    PagePreview* preview_ = nullptr;
    bool printed_ = false;
};

} // namespace

bool runPrintPanel(QPrinter& printer, const PrintJob& job, const PrintPanelOptions& options,
                   QWidget* parent) {
    // Asked before any widget is built, so an answered call opens no window of its own.
    if (Answerer* answering = answerer()) {
        const std::optional<QString> pdf = answering->answerPrintDialog(printer.docName());
        // No value means Cancel, and the printer's settings are still untouched at this point.
        if (!pdf) return false;
        // Changing the output format may reset the paper: keep the one the document asked for.
        const QPageLayout layout = printer.pageLayout();
        // Layout and full-page mode must both be read before the format changes; the layout is a
        // copy, so the change cannot alter it.
        const bool fullPage = printer.fullPage();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*pdf);
        printer.setPageLayout(layout);
        printer.setFullPage(fullPage);
        // countPages is not called on this path, so a job's print function cannot rely on an
        // earlier layout.
        return job.print(&printer);
    }
    PrintPanel panel(printer, job, options, parent);
    // Blocks until the panel closes; Cancel or closing the window leaves printed_ false.
    panel.exec();
    return panel.printed();
}

} // namespace kit::ui
