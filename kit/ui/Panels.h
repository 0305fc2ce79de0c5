#pragma once

#include "kit/core/Error.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Answerer.h"
#include "kit/ui/OpenPanelOptions.h"
#include "kit/ui/SavePanelOptions.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QPrinter;
class QUrl;
class QWidget;

// Every modal step of the program passes through here, so that an installed Answerer can answer it.
// Without one, the real Qt dialog is shown. A sheet is window-modal: its call returns at once and
// its completion runs when it ends, on a later turn of the event loop, answered or not.
namespace kit::ui {

// Installs the answerer of every later step; null shows the real dialogs again.
void setAnswerer(Answerer* answerer);
Answerer* answerer();

// The index of the pressed button.
int runAlert(const Alert& alert, QWidget* parent = nullptr);
void beginAlertSheet(const Alert& alert, QWidget* window, std::function<void(int button)> completion);

// An alert with the error's description as message, its reason as informative text and one "OK".
void presentError(const kit::Error& error, QWidget* window = nullptr);

// The chosen path, or empty when the user cancelled.
QString savePanel(const SavePanelOptions& options, QWidget* parent = nullptr);
void beginSavePanelSheet(const SavePanelOptions& options, QWidget* window,
                         std::function<void(const QString& path)> completion);
// The chosen paths, or none when the user cancelled.
QStringList openPanel(const OpenPanelOptions& options, QWidget* parent = nullptr);

// Shows `sheet` window-modal on `window` until it is done; completion receives its result. The sheet
// stays the caller's.
void beginSheet(QDialog* sheet, QWidget* window, std::function<void(int result)> completion);

// Hands the URL to the desktop: a browser for a web page, the mail program for a mailto: address.
bool openUrl(const QUrl& url);
// Opens the URL like openUrl; when nothing on the desktop can, an alert says `message` and shows
// `address` (what the user can take elsewhere: the page's address, the e-mail address) selectable,
// with a button that copies it. False when it could not be opened.
bool openUrlOrExplain(const QUrl& url, const QString& message, const QString& address,
                      QWidget* parent = nullptr);

// The standard print panel; true when the user chose to print.
bool runPrintDialog(QPrinter& printer, QWidget* parent = nullptr);

} // namespace kit::ui
