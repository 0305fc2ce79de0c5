#pragma once

#include "kit/ui/Alert.h"
#include "kit/ui/OpenPanelOptions.h"
#include "kit/ui/SavePanelOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QUrl;

namespace kit::ui {

// Answers the program's modal steps in place of the user: while one is installed (setAnswerer in
// Panels.h) no panel, alert or browser is shown. Tests install one.
class Answerer {
public:
    enum class Presentation { Modal, Sheet };

    virtual ~Answerer() = default;

    // The index of the button pressed; the alert always has at least one button.
    virtual int answerAlert(const Alert& alert, Presentation presentation) = 0;
    // The chosen path, or empty for Cancel.
    virtual QString answerSavePanel(const SavePanelOptions& options, Presentation presentation) = 0;
    // The chosen paths, or none for Cancel.
    virtual QStringList answerOpenPanel(const OpenPanelOptions& options) = 0;
    // The result the sheet ends with, or nothing to leave it open, shown, for the caller to end.
    virtual std::optional<int> answerSheet(QDialog* sheet) = 0;
    // The PDF file to print the document to, or nothing for Cancel.
    virtual std::optional<QString> answerPrintDialog(const QString& documentName) = 0;
    // A URL the program hands to the desktop (a web page, a mail to compose).
    virtual void openedUrl(const QUrl& url) = 0;
    // Whether the desktop had a program to open it; no shows what the program does when none does.
    virtual bool desktopOpensUrls() const { return true; }
};

} // namespace kit::ui
