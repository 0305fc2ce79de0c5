#pragma once

#include "kit/ui/Form.h"
#include "kit/ui/ViewController.h"

namespace kit::ui {

// A view controller whose view comes from the Qt Designer form Ui: the form is set up (ui's members
// are the outlets), then connectForm makes the file's connections, then viewDidLoad runs.
template <class Ui> class FormViewController : public ViewController {
public:
    using ViewController::ViewController;

protected:
    // The view file's connections, made once the outlets are filled.
    virtual void connectForm() {}

    QWidget* loadView() override {
        QWidget* made = makeFromForm(ui);
        connectForm();
        return made;
    }

    Ui ui;
};

} // namespace kit::ui
