#pragma once

namespace kit::ui {

// The delegate's answer to a request to end the program.
enum class TerminateReply { TerminateNow, TerminateCancel, TerminateLater };

// What the program tells the application object about launching and ending.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // Runs once, as soon as the event loop is running.
    virtual void applicationDidFinishLaunching() = 0;
    // Asked by every road to the end: the Quit command, the last window closing, the session ending.
    // TerminateLater keeps the program waiting for Application::replyToApplicationShouldTerminate.
    virtual TerminateReply applicationShouldTerminate() = 0;
    // The last thing before the event loop ends.
    virtual void applicationWillTerminate() = 0;
    virtual bool applicationShouldTerminateAfterLastWindowClosed() = 0;
    virtual void applicationDidCancelTermination() {}
};

} // namespace kit::ui
