#include "kit/ui/ViewController.h"

namespace kit::ui {

ViewController::ViewController(QObject* parent)
    : QObject(parent) {}

// The view and the toolbar belong to their controller, also while a window shows them.
ViewController::~ViewController() {
    delete toolbar_.data();
    delete view_.data();
}

QWidget* ViewController::view() {
    if (!loadTried_) {
        loadTried_ = true;
        view_ = loadView();
        if (view_) viewDidLoad();
    }
    return view_;
}

void ViewController::setToolbar(QToolBar* toolbar) {
    if (toolbar == toolbar_) return;
    delete toolbar_.data();
    toolbar_ = toolbar;
}

} // namespace kit::ui
