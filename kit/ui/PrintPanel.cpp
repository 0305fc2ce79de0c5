#include "kit/ui/PrintPanel.h"

#include "kit/ui/Panels.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kit::ui {

namespace {

class PrintPanel : public QDialog {
public:
    PrintPanel(QPrinter& printer, const PrintRenderer& render, const PrintPanelOptions& options,
               QWidget* parent)
        : QDialog(parent)
        , printer_(printer)
        , render_(render)
        , showsOrientation_(options.showsOrientation) {
        setObjectName(QStringLiteral("printPanel"));
        setWindowTitle(tr("Print"));
        auto* layout = new QVBoxLayout(this);
        preview_ = new QPrintPreviewWidget(&printer_, this);
        preview_->setObjectName(QStringLiteral("printPreview"));
        preview_->setViewMode(QPrintPreviewWidget::SinglePageView);
        preview_->fitInView();
        connect(preview_, &QPrintPreviewWidget::paintRequested, this,
                [this](QPrinter* target) { render_(target, true); });
        layout->addWidget(preview_, 1);

        auto* buttons = new QDialogButtonBox(this);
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
        if (dialog.exec() == QDialog::Accepted) preview_->updatePreview();
    }

    void print() {
        QPrintDialog dialog(&printer_, this);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        if (dialog.exec() != QDialog::Accepted) return;
        printed_ = render_(&printer_, false);
        accept();
    }

    QPrinter& printer_;
    PrintRenderer render_;
    bool showsOrientation_;
    QPrintPreviewWidget* preview_ = nullptr;
    bool printed_ = false;
};

} // namespace

bool runPrintPanel(QPrinter& printer, const PrintRenderer& render, const PrintPanelOptions& options,
                   QWidget* parent) {
    if (Answerer* answering = answerer()) {
        const std::optional<QString> pdf = answering->answerPrintDialog(printer.docName());
        if (!pdf) return false;
        // Changing the output format may reset the paper: keep the one the document asked for.
        const QPageLayout layout = printer.pageLayout();
        const bool fullPage = printer.fullPage();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*pdf);
        printer.setPageLayout(layout);
        printer.setFullPage(fullPage);
        return render(&printer, false);
    }
    PrintPanel panel(printer, render, options, parent);
    panel.exec();
    return panel.printed();
}

} // namespace kit::ui
