#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kit::ui {

// Controls one window, made on the first call of window() and kept; windowDidLoad runs once, right
// after. Subclasses made from a form derive from FormWindowController.
class WindowController : public QObject {
    Q_OBJECT
public:
    explicit WindowController(QObject* parent = nullptr);
    ~WindowController() override;

    // The window, made now when it has not been made yet; null when there is none to make.
    QWidget* window();
    bool isWindowLoaded() const { return !window_.isNull(); }

    // Makes the window when needed, shows it, brings it to the front and gives it the focus. The
    // first show places it within the screen's available area (placeWindow in WindowFrame.h).
    void showWindow();

    // The name the window's size and place are remembered under, per screen; none remembers nothing.
    QString windowFrameAutosaveName() const { return frameAutosaveName_; }
    void setWindowFrameAutosaveName(const QString& name) { frameAutosaveName_ = name; }
    // Whether a window with no remembered frame opens in the middle of the screen.
    void setCentresWindow(bool centres) { centresWindow_ = centres; }
    // Hides the window: the program putting it away, not the user closing it.
    void hideWindow();
    // Closes the window as its close button would.
    void close();

protected:
    // Makes the window; the base makes none.
    virtual QWidget* loadWindow() { return nullptr; }
    virtual void windowDidLoad() {}

private:
    QPointer<QWidget> window_;
    bool loadTried_ = false;
    bool placed_ = false;
    bool centresWindow_ = true;
    QString frameAutosaveName_;
};

} // namespace kit::ui
