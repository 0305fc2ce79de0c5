/*
 * Makes the window on first demand, then shows, hides or closes it. hideWindow and close act only
 * on a window already made, so neither of them triggers loading.
 */
#include "kit/ui/WindowController.h"

#include "kit/ui/WindowFrame.h"

namespace kit::ui {

WindowController::WindowController(QObject* parent)
    : QObject(parent) {}

// The window belongs to its controller, unless something else deleted it first.
WindowController::~WindowController() {
    delete window_.data();
}

QWidget* WindowController::window() {
    if (!loadTried_) {
        // Set before loading: a null result is not tried again, and a window() call from within
        // windowDidLoad gets the window instead of loading a second one.
        loadTried_ = true;
        window_ = loadWindow();
        if (window_) windowDidLoad();
    }
    return window_;
}

void WindowController::showWindow() {
    QWidget* shown = window();
    if (!shown) return;
    if (!placed_ && shown->isWindow()) {
        placed_ = true;
        placeWindow(shown, frameAutosaveName_, centresWindow_);
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void WindowController::hideWindow() {
    if (window_) window_->hide();
}

void WindowController::close() {
    if (window_) window_->close();
}

} // namespace kit::ui
