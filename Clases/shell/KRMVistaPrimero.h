#pragma once

namespace kit::ui {
class ViewController;
}

// Declared as a section's last member, so that it goes first: it drops the section's view, and
// with it the bindings and the signals a closing form still sends (a line edit's editingFinished),
// while the whole section and the controllers the view shows are still there.
class KRMVistaPrimero {
public:
    explicit KRMVistaPrimero(kit::ui::ViewController* seccion)
        : seccion_(seccion) {}
    ~KRMVistaPrimero();

    KRMVistaPrimero(const KRMVistaPrimero&) = delete;
    KRMVistaPrimero& operator=(const KRMVistaPrimero&) = delete;

private:
    kit::ui::ViewController* seccion_;
};
