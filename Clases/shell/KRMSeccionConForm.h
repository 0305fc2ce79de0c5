#pragma once

#include "shell/KRMSeccionVCtr.h"

#include "kit/ui/Form.h"

// A section whose form is the Qt Designer form Ui; ui's members are its outlets.
template <class Ui> class KRMSeccionConForm : public KRMSeccionVCtr {
public:
    using KRMSeccionVCtr::KRMSeccionVCtr;

protected:
    QWidget* cargarFormulario() final { return kit::ui::makeFromForm(ui); }

    Ui ui;
};
