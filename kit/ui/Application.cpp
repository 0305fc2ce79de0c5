#include "kit/ui/Application.h"

#include "kit/ui/WheelGuard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace kit::ui {

namespace {

Application* current = nullptr;

// A window whose closing can end the program: a top-level window of its own, not a popup, a
// tool tip or one of the program's panels (which turn WA_QuitOnClose off).
bool isPrimaryWindow(const QWidget* widget) {
    if (!widget->isWindow() || widget->parentWidget() || !widget->testAttribute(Qt::WA_QuitOnClose))
        return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

bool anyPrimaryWindowVisible() {
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window->isVisible() && isPrimaryWindow(window)) return true;
    }
    return false;
}

} // namespace

Application::Application()
    : previousQuitOnLastWindowClosed_(QGuiApplication::quitOnLastWindowClosed()) {
    Q_ASSERT(qobject_cast<QApplication*>(QCoreApplication::instance()));
    Q_ASSERT(!current);
    current = this;
    // Qt would quit on its own when the last window closes; the delegate decides instead.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
    qApp->installEventFilter(new WheelGuard(this));
    connect(qApp, &QGuiApplication::commitDataRequest, this, &Application::commitData);
}

Application::~Application() {
    QGuiApplication::setQuitOnLastWindowClosed(previousQuitOnLastWindowClosed_);
    current = nullptr;
}

Application* Application::instance() {
    return current;
}

int Application::exec() {
    QTimer::singleShot(0, this, [this] {
        if (delegate_) delegate_->applicationDidFinishLaunching();
    });
    return QApplication::exec();
}

void Application::terminate() {
    if (state_ != State::Running) return;
    state_ = State::Deciding;
    const TerminateReply reply =
        delegate_ ? delegate_->applicationShouldTerminate() : TerminateReply::TerminateNow;
    switch (reply) {
    case TerminateReply::TerminateNow:
        finishTermination();
        break;
    case TerminateReply::TerminateCancel:
        cancelTermination();
        break;
    case TerminateReply::TerminateLater:
        state_ = State::WaitingForReply;
        break;
    }
}

void Application::replyToApplicationShouldTerminate(bool shouldTerminate) {
    if (state_ != State::WaitingForReply) return;
    if (shouldTerminate)
        finishTermination();
    else
        cancelTermination();
}

void Application::endImmediately(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    // Only a close counts: a window the program hides does not end it. The check waits for the next
    // turn of the loop, so a window shown right after another closes keeps the program running.
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget->isVisible() && isPrimaryWindow(widget) && !lastWindowCheckPending_) {
            lastWindowCheckPending_ = true;
            QMetaObject::invokeMethod(this, &Application::lastWindowMayHaveClosed, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void Application::commitData(QSessionManager& manager) {
    terminate();
    if (state_ == State::Running) manager.cancel();
}

void Application::lastWindowMayHaveClosed() {
    lastWindowCheckPending_ = false;
    if (anyPrimaryWindowVisible() || !delegate_) return;
    if (delegate_->applicationShouldTerminateAfterLastWindowClosed()) terminate();
}

void Application::finishTermination() {
    state_ = State::Terminated;
    if (delegate_) delegate_->applicationWillTerminate();
    QCoreApplication::exit(0);
}

void Application::cancelTermination() {
    state_ = State::Running;
    if (delegate_) delegate_->applicationDidCancelTermination();
}

} // namespace kit::ui
