#pragma once

#include "kit/ui/Form.h"
#include "kit/ui/WindowController.h"

namespace kit::ui {

// A window controller whose window comes from the Qt Designer form Ui, read like a window file:
// the form is set up (ui's members are the outlets), then connectForm makes the file's connections
// (actions, bindings), then windowDidLoad runs. Used as it is, it is a plain controller of the form.
template <class Ui> class FormWindowController : public WindowController {
public:
    using WindowController::WindowController;

protected:
    // The window file's connections, made once the outlets are filled.
    virtual void connectForm() {}

    QWidget* loadWindow() override {
        QWidget* made = makeFromForm(ui);
        connectForm();
        return made;
    }

    Ui ui;
};

} // namespace kit::ui
