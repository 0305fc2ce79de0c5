#include "kit/ui/WindowFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kit::ui {

namespace {

const char* const kKept = "kitFrameKept";

// One screen among others: a laptop's own and a desk monitor keep separate frames.
QString screenKey(const QScreen* screen) {
    if (!screen) return QStringLiteral("none");
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString name = screen->name();
    name.replace(unsafe, QStringLiteral("_"));
    const QSize size = screen->geometry().size();
    return QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height());
}

QString settingsKey(const QString& autosaveName, const QScreen* screen) {
    return QStringLiteral("Windows/%1/%2").arg(autosaveName, screenKey(screen));
}

// What the frame adds to the window's own rectangle. A window manager tells only once the window is
// mapped, so before the first show a common title bar and border stand in.
QMargins frameMargins(QWidget* window) {
    window->winId();
    const QWindow* handle = window->windowHandle();
    const QMargins known = handle ? handle->frameMargins() : QMargins();
    return known.isNull() ? QMargins(4, 38, 4, 4) : known;
}

// Saves the frame of one window as it changes, a moment after the last move, and at the end.
class FrameKeeper : public QObject {
public:
    FrameKeeper(QWidget* window, const QString& autosaveName)
        : QObject(window)
        , window_(window)
        , name_(autosaveName) {
        timer_.setSingleShot(true);
        timer_.setInterval(400);
        connect(&timer_, &QTimer::timeout, this, &FrameKeeper::save);
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &FrameKeeper::save);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowStateChange:
                if (window_->isVisible()) timer_.start();
                break;
            case QEvent::Hide:
            case QEvent::Close:
                save();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

    void save() {
        timer_.stop();
        if (!window_ || !window_->isVisible() || window_->isMinimized()) return;
        QSettings settings;
        const QString key = settingsKey(name_, window_->screen());
        const bool maximized = window_->isMaximized() || window_->isFullScreen();
        settings.setValue(key + QStringLiteral("/geometry"),
                          maximized ? window_->normalGeometry() : window_->geometry());
        settings.setValue(key + QStringLiteral("/maximized"), maximized);
    }

private:
    QPointer<QWidget> window_;
    QString name_;
    QTimer timer_;
};

QRect fittedInner(const QWidget* window, const QRect& inner, const QMargins& margins, const QRect& available,
                  bool centre) {
    // The window can shrink no further than what its contents need.
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    QRect fitted = fitFrame(inner.marginsAdded(margins), available, centre).marginsRemoved(margins);
    fitted.setSize(fitted.size().expandedTo(least));
    return fitted;
}

// Once the window is on screen its real frame is known (the first placement guessed it): the window
// is fitted, and centred, again with it.
class FirstShowFit : public QObject {
public:
    FirstShowFit(QWidget* window, bool centre)
        : QObject(window)
        , window_(window)
        , centre_(centre) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            window_->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                refit();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void refit() {
        if (!window_ || !window_->isVisible() || window_->windowState() != Qt::WindowNoState) return;
        const QWindow* handle = window_->windowHandle();
        const QScreen* screen = window_->screen();
        if (!handle || !screen) return;
        const QRect inner = fittedInner(window_, window_->geometry(), handle->frameMargins(),
                                        screen->availableGeometry(), centre_);
        if (inner != window_->geometry()) window_->setGeometry(inner);
    }

    QPointer<QWidget> window_;
    bool centre_;
};

} // namespace

QRect fitFrame(const QRect& frame, const QRect& available, bool centre) {
    if (available.isEmpty()) return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    if (centre) {
        fitted.moveCenter(available.center());
    } else {
        fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
        fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    }
    return fitted;
}

void placeWindow(QWidget* window, const QString& autosaveName, bool centre) {
    if (!window) return;
    const QScreen* screen = window->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QMargins margins = frameMargins(window);

    bool maximized = false;
    QRect inner = window->geometry();
    bool restored = false;
    if (!autosaveName.isEmpty()) {
        QSettings settings;
        const QString key = settingsKey(autosaveName, screen);
        const QRect saved = settings.value(key + QStringLiteral("/geometry")).toRect();
        // A frame that no longer fits (the screen's work area shrank) is not restored as it was.
        if (saved.isValid() && available.contains(saved.marginsAdded(margins))) {
            inner = saved;
            restored = true;
            maximized = settings.value(key + QStringLiteral("/maximized")).toBool();
        }
    }
    if (!restored) inner = fittedInner(window, inner, margins, available, centre);
    window->setGeometry(inner);
    if (maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
    if (!restored && !maximized) new FirstShowFit(window, centre);
    if (!autosaveName.isEmpty() && !window->property(kKept).toBool()) {
        window->setProperty(kKept, true);
        new FrameKeeper(window, autosaveName);
    }
}

} // namespace kit::ui
