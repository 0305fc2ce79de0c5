#pragma once

#include "kit/ui/ApplicationDelegate.h"

#include <QObject>

class QSessionManager;

namespace kit::ui {

// The application object: it tells its delegate when launching has finished and runs every road to
// the end (the Quit command, the closing of the last window, the end of the desktop session) through
// the delegate's applicationShouldTerminate.
//
// It works beside the program's QApplication, which must exist first; there is one at a time.
class Application : public QObject {
    Q_OBJECT
public:
    Application();
    ~Application() override;

    // The live application object, or null when none was made.
    static Application* instance();

    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    ApplicationDelegate* delegate() const { return delegate_; }

    // Runs the event loop; applicationDidFinishLaunching comes once the loop is running.
    int exec();

    // The Quit command: asks the delegate and, when it agrees, ends every running event loop without
    // closing any window (QCoreApplication::exit).
    void terminate();
    // The delegate's late answer after TerminateLater.
    void replyToApplicationShouldTerminate(bool shouldTerminate);

    // Ends the process at once: no termination sequence runs and nothing is saved. Output already
    // written is flushed first, so the program's last diagnostics are not lost.
    [[noreturn]] static void endImmediately(int code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { Running, Deciding, WaitingForReply, Terminated };

    void commitData(QSessionManager& manager);
    void lastWindowMayHaveClosed();
    void finishTermination();
    void cancelTermination();

    ApplicationDelegate* delegate_ = nullptr;
    State state_ = State::Running;
    bool lastWindowCheckPending_ = false;
    bool previousQuitOnLastWindowClosed_;
};

} // namespace kit::ui
