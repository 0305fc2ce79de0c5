/*
 * Runs alerts, file panels, sheets and the print dialog, or lets the installed Answerer reply in
 * their place. The modal calls block in exec and return the answer; the begin calls return first
 * and pass the answer to a completion, which may be empty. Helpers build the dialogs, so the modal
 * and sheet forms of an alert or save panel are set up alike. A save panel's accessory becomes a
 * child of the dialog while it is open and has to be given back before the dialog is deleted.
 */
#include "kit/ui/Panels.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace kit::ui {

namespace {

// Not owned: setAnswerer just stores the pointer, so the answerer must stay alive until it is
// replaced or set to null. Null means real dialogs.
Answerer* installed = nullptr;

const char* const kButtonIndex = "kitAlertButtonIndex";

// Applied before either the answerer or a message box sees the alert, so index 0 exists in both
// cases.
Alert withButtons(Alert alert) {
    if (alert.buttons.isEmpty()) alert.buttons = {QStringLiteral("OK")};
    return alert;
}

QMessageBox::Icon iconFor(Alert::Style style) {
    switch (style) {
    case Alert::Style::Informational:
        return QMessageBox::Information;
    case Alert::Style::Critical:
        return QMessageBox::Critical;
    case Alert::Style::Warning:
        break;
    }
    return QMessageBox::Warning;
}

// Panels never count as the program's windows, so closing one never ends the program.
void markAsPanel(QWidget* panel) {
    panel->setAttribute(Qt::WA_QuitOnClose, false);
}

// Return presses the first button; Escape presses "Cancel", or the only button.
QMessageBox* makeMessageBox(const Alert& alert, QWidget* parent) {
    auto* box =
        new QMessageBox(iconFor(alert.style), QString(), alert.messageText, QMessageBox::NoButton, parent);
    markAsPanel(box);
    // The informative and detailed texts are separate from the main text; an empty detailed text
    // is not set, so no details button appears for it.
    box->setInformativeText(alert.informativeText);
    if (!alert.detailedText.isEmpty()) box->setDetailedText(alert.detailedText);
    if (alert.selectableText) {
        const Qt::TextInteractionFlags selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
        box->setTextInteractionFlags(selectable);
        // The informative label is reached by the object name Qt gives it; if no such label is
        // found, that text just stays unselectable.
        if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            informative->setTextInteractionFlags(selectable);
    }
    for (int i = 0; i < alert.buttons.size(); ++i) {
        const QString& title = alert.buttons.at(i);
        const bool isCancel = title == QLatin1String("Cancel");
        // Position comes before title: "Save", "Cancel", "Discard" get the accept, reject and
        // action roles, but a "Cancel" in first place gets the accept role and is still the escape
        // button.
        QPushButton* button = box->addButton(title, i == 0     ? QMessageBox::AcceptRole
                                                    : isCancel ? QMessageBox::RejectRole
                                                               : QMessageBox::ActionRole);
        // The box lays its buttons out by role and platform, so the index in the alert travels
        // with the button itself.
        button->setProperty(kButtonIndex, i);
        if (i == 0) box->setDefaultButton(button);
        if (isCancel || alert.buttons.size() == 1) box->setEscapeButton(button);
    }
    return box;
}

// Reads back the index stored by makeMessageBox; the result is 0 when no button was clicked.
int pressedButton(const QMessageBox& box) {
    const QAbstractButton* button = box.clickedButton();
    return button ? button->property(kButtonIndex).toInt() : 0;
}

// The accessory lives in the panel while it is open and goes back to its owner afterwards.
struct AccessoryLoan {
    // Guarded pointers, because either widget may be destroyed while the panel is open. A vanished
    // accessory is skipped; a null owner leaves the accessory without a parent.
    QPointer<QWidget> accessory;
    QPointer<QWidget> owner;

    void giveBack() const {
        if (!accessory) return;
        accessory->hide();
        accessory->setParent(owner);
    }
};

AccessoryLoan lendAccessory(QFileDialog& dialog, QWidget* accessory) {
    if (!accessory) return {};
    // The owner is noted first, since adding the accessory to the grid gives it a new parent.
    AccessoryLoan loan{accessory, accessory->parentWidget()};
    // A native dialog has no widget layout to add to. Qt's own dialog does, so this option has to
    // be set before layout() is asked for.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    // A new row below the existing ones, across all columns.
    if (grid) grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    // giveBack hides the accessory, so it has to be shown again when it is lent a second time.
    accessory->show();
    return loan;
}

QFileDialog* makeSaveDialog(const SavePanelOptions& options, QWidget* parent) {
    auto* dialog = new QFileDialog(parent, options.title, options.directory);
    markAsPanel(dialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Empty options are passed over, which leaves Qt's defaults for filters, suffix and button
    // label.
    if (!options.nameFilters.isEmpty()) dialog->setNameFilters(options.nameFilters);
    if (!options.defaultSuffix.isEmpty()) dialog->setDefaultSuffix(options.defaultSuffix);
    if (!options.prompt.isEmpty()) dialog->setLabelText(QFileDialog::Accept, options.prompt);
    if (!options.suggestedName.isEmpty()) dialog->selectFile(options.suggestedName);
    return dialog;
}

QString chosenPath(const QFileDialog& dialog, int result) {
    const QStringList files = dialog.selectedFiles();
    // The dialog can hold a selected name even when cancelled, so the result is checked as well.
    return result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString();
}

// A sheet's answer arrives as the user's click would: after the call that began it has returned.
void later(QObject* context, std::function<void()> step) {
    QTimer::singleShot(0, context, std::move(step));
}

} // namespace

void setAnswerer(Answerer* answerer) {
    installed = answerer;
}

Answerer* answerer() {
    return installed;
}

int runAlert(const Alert& alert, QWidget* parent) {
    const Alert shown = withButtons(alert);
    if (installed) return installed->answerAlert(shown, Answerer::Presentation::Modal);
    std::unique_ptr<QMessageBox> box(makeMessageBox(shown, parent));
    box->exec();
    return pressedButton(*box);
}

void beginAlertSheet(const Alert& alert, QWidget* window, std::function<void(int button)> completion) {
    const Alert shown = withButtons(alert);
    if (installed) {
        const int button = installed->answerAlert(shown, Answerer::Presentation::Sheet);
        // The window is the timer's context: if it is destroyed first, the completion is dropped.
        // Without a window the application object takes that part.
        later(window ? static_cast<QObject*>(window) : QCoreApplication::instance(), [completion, button] {
            if (completion) completion(button);
        });
        return;
    }
    QMessageBox* box = makeMessageBox(shown, window);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QDialog::finished, box, [box, completion] {
        // Deletion is deferred because the box is still emitting its signal, and pressedButton
        // reads it on the next line.
        box->deleteLater();
        if (completion) completion(pressedButton(*box));
    });
    box->open();
}

void presentError(const kit::Error& error, QWidget* window) {
    runAlert(Alert{error.description, error.reason, {QStringLiteral("OK")}, Alert::Style::Critical}, window);
}

QString savePanel(const SavePanelOptions& options, QWidget* parent) {
    if (installed) return installed->answerSavePanel(options, Answerer::Presentation::Modal);
    std::unique_ptr<QFileDialog> dialog(makeSaveDialog(options, parent));
    const AccessoryLoan loan = lendAccessory(*dialog, options.accessory);
    const int result = dialog->exec();
    // Must come before the dialog goes out of scope, or the accessory would be deleted with it as
    // its child.
    loan.giveBack();
    return chosenPath(*dialog, result);
}

void beginSavePanelSheet(const SavePanelOptions& options, QWidget* window,
                         std::function<void(const QString& path)> completion) {
    if (installed) {
        const QString path = installed->answerSavePanel(options, Answerer::Presentation::Sheet);
        later(window ? static_cast<QObject*>(window) : QCoreApplication::instance(), [completion, path] {
            if (completion) completion(path);
        });
        return;
    }
    QFileDialog* dialog = makeSaveDialog(options, window);
    const AccessoryLoan loan = lendAccessory(*dialog, options.accessory);
    // The loan is copied into the handler because this function returns while the panel is still
    // open.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, loan, completion](int result) {
        loan.giveBack();
        dialog->deleteLater();
        if (completion) completion(chosenPath(*dialog, result));
    });
    dialog->open();
}

QStringList openPanel(const OpenPanelOptions& options, QWidget* parent) {
    if (installed) return installed->answerOpenPanel(options);
    QFileDialog dialog(parent, options.title, options.directory);
    markAsPanel(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Choosing a folder wins over multiple selection, so with both set one folder is chosen.
    dialog.setFileMode(options.canChooseDirectories      ? QFileDialog::Directory
                       : options.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                         : QFileDialog::ExistingFile);
    if (!options.nameFilters.isEmpty()) dialog.setNameFilters(options.nameFilters);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

void beginSheet(QDialog* sheet, QWidget* window, std::function<void(int result)> completion) {
    // The sheet hangs on the window while it is open and goes back to its owner when it ends.
    const QPointer<QWidget> owner = sheet->parentWidget();
    // False without a window or when the window is already the parent; the sheet then keeps its
    // parent throughout.
    const bool hung = window && owner != window;
    // setParent without flags would turn the dialog into an embedded child widget, so its window
    // flags are passed along.
    if (hung) sheet->setParent(window, sheet->windowFlags());
    // Connected before the answerer is asked, so both ways of ending the sheet pass through it.
    // The connection serves one ending; otherwise a sheet begun again would also call its earlier
    // completions.
    QObject::connect(
        sheet, &QDialog::finished, sheet,
        [sheet, owner, hung, completion](int result) {
            if (hung) sheet->setParent(owner, sheet->windowFlags());
            if (completion) completion(result);
        },
        Qt::SingleShotConnection);
    if (installed) {
        // With no result the sheet is opened below as usual, and the caller ends it.
        if (const std::optional<int> result = installed->answerSheet(sheet)) {
            later(sheet, [sheet, result] { sheet->done(*result); });
            return;
        }
    }
    sheet->open();
}

bool openUrl(const QUrl& url) {
    if (installed) {
        installed->openedUrl(url);
        // An answerer that says no sends openUrlOrExplain into its alert, which the same answerer
        // then answers through runAlert.
        return installed->desktopOpensUrls();
    }
    return QDesktopServices::openUrl(url);
}

bool openUrlOrExplain(const QUrl& url, const QString& message, const QString& address, QWidget* parent) {
    if (openUrl(url)) return true;
    Alert alert;
    alert.messageText = message;
    alert.informativeText = address;
    alert.buttons = {QCoreApplication::translate("kit::ui", "OK"),
                     QCoreApplication::translate("kit::ui", "Copy Address")};
    alert.selectableText = true;
    // Index 1 is "Copy Address" in the list above. The result stays false even after copying,
    // since nothing was opened.
    if (runAlert(alert, parent) == 1) QGuiApplication::clipboard()->setText(address);
    return false;
}

bool runPrintDialog(QPrinter& printer, QWidget* parent) {
    if (installed) {
        const std::optional<QString> pdf = installed->answerPrintDialog(printer.docName());
        // Cancel returns before the printer is touched; a path switches it to PDF output into that
        // file.
        if (!pdf) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*pdf);
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    markAsPanel(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace kit::ui
