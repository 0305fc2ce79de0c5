/*
 * Drives Application through launch, quit, last-window and immediate-end paths and compares the
 * calls its delegate receives, in order. FakeDelegate records each call and gives set answers;
 * applicationEndsLoop runs one step in the event loop and tells whether the application ended it.
 * Tests that need a new application for each case, or none at the start, use plain TEST and make
 * their own instead of taking the fixture's. Widgets are made after the application and destroyed
 * before it.
 */
#include "kit/ui/Application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

using kit::ui::Application;
using kit::ui::TerminateReply;

namespace {

class FakeDelegate : public kit::ui::ApplicationDelegate {
public:
    TerminateReply reply = TerminateReply::TerminateNow;
    bool terminateAfterLastWindowClosed = true;
    std::function<void()> onLaunch;
    // Runs while the delegate is still being asked, so a test can act before the reply is
    // returned.
    std::function<void()> onShouldTerminate;
    QStringList calls;

    void applicationDidFinishLaunching() override {
        calls << "launched";
        if (onLaunch) onLaunch();
    }
    TerminateReply applicationShouldTerminate() override {
        calls << "shouldTerminate";
        if (onShouldTerminate) onShouldTerminate();
        return reply;
    }
    void applicationWillTerminate() override {
        calls << "willTerminate";
        // The immediate-end test looks for this line to tell whether the call was made in its
        // child process.
        std::fputs("will terminate\n", stderr);
    }
    bool applicationShouldTerminateAfterLastWindowClosed() override {
        calls << "afterLastWindowClosed";
        return terminateAfterLastWindowClosed;
    }
    void applicationDidCancelTermination() override { calls << "cancelled"; }
};

// Runs `step` inside the application's event loop; true when the application ended the loop, false
// when the loop was still running after a while. (The application's own loop, since an ended
// program keeps later plain event loops from running.)
bool applicationEndsLoop(const std::function<void()>& step) {
    // Both timers belong to this object and die with it on return. Otherwise the 300 ms timer left
    // by a loop that ended early could fire in the next loop and stop it.
    QObject context;
    QTimer::singleShot(0, &context, step);
    // The code -1 marks a loop stopped by this limit; the application's own quit gives 0.
    QTimer::singleShot(300, &context, [] { QCoreApplication::exit(-1); });
    // The launch test calls app.exec instead; the call lists compared after this function contain
    // no "launched".
    return QApplication::exec() == 0;
}

class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest() { app.setDelegate(&delegate); }

    // Declared before app, so it is destroyed after it and the application does not outlive its
    // delegate.
    FakeDelegate delegate;
    Application app;
};

TEST_F(ApplicationTest, IsTheLiveApplicationObject) {
    EXPECT_EQ(Application::instance(), &app);
    EXPECT_EQ(app.delegate(), &delegate);
}

TEST(ApplicationInstance, IsNullWhenNoneWasMade) {
    // This holds both before the first application and after one has been destroyed.
    EXPECT_EQ(Application::instance(), nullptr);
    { Application app; }
    EXPECT_EQ(Application::instance(), nullptr);
}

TEST_F(ApplicationTest, LaunchesOnceTheLoopRunsAndQuitEndsIt) {
    int loopLevelAtLaunch = -1;
    delegate.onLaunch = [&] {
        loopLevelAtLaunch = QThread::currentThread()->loopLevel();
        app.terminate();
    };
    // Making the application and setting the delegate must not launch it; that waits for exec.
    EXPECT_TRUE(delegate.calls.isEmpty());

    EXPECT_EQ(app.exec(), 0);

    // A loop level of at least 1 means the call came from inside the running event loop.
    EXPECT_GE(loopLevelAtLaunch, 1);
    EXPECT_EQ(delegate.calls, QStringList({"launched", "shouldTerminate", "willTerminate"}));
}

TEST(ApplicationQuit, FollowsTheDelegatesReply) {
    struct Case {
        TerminateReply reply;
        bool ends;
        QStringList calls;
    };
    // Only TerminateNow ends the loop. A cancelled quit is reported back to the delegate, while
    // TerminateLater leaves it waiting with no further call.
    const Case cases[] = {
        {TerminateReply::TerminateNow, true, {"shouldTerminate", "willTerminate"}},
        {TerminateReply::TerminateCancel, false, {"shouldTerminate", "cancelled"}},
        {TerminateReply::TerminateLater, false, {"shouldTerminate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reply));
        FakeDelegate delegate;
        delegate.reply = c.reply;
        Application app;
        app.setDelegate(&delegate);
        EXPECT_EQ(applicationEndsLoop([&app] { app.terminate(); }), c.ends);
        EXPECT_EQ(delegate.calls, c.calls);
    }
}

TEST_F(ApplicationTest, LaterWaitsForTheReplyAndIsNotAskedTwice) {
    delegate.reply = TerminateReply::TerminateLater;
    // A second Quit while the delegate decides, or while the program waits for its reply, is not asked.
    delegate.onShouldTerminate = [this] { app.terminate(); };
    // Three quits are made, two here and one from inside the delegate, but it is asked once. The
    // false reply then cancels.
    EXPECT_FALSE(applicationEndsLoop([this] {
        app.terminate();
        app.terminate();
        app.replyToApplicationShouldTerminate(false);
    }));
    EXPECT_EQ(delegate.calls, QStringList({"shouldTerminate", "cancelled"}));

    // The cancelled quit must leave nothing pending, so the next one asks again, and a true reply
    // ends the loop.
    delegate.calls.clear();
    EXPECT_TRUE(applicationEndsLoop([this] {
        app.terminate();
        app.replyToApplicationShouldTerminate(true);
    }));
    EXPECT_EQ(delegate.calls, QStringList({"shouldTerminate", "willTerminate"}));
}

TEST_F(ApplicationTest, AReplyNobodyWaitsForDoesNothing) {
    // The reply is true, so it would end the loop if it were taken without a quit pending.
    EXPECT_FALSE(applicationEndsLoop([this] { app.replyToApplicationShouldTerminate(true); }));
    EXPECT_TRUE(delegate.calls.isEmpty());
}

// A window whose close button is ignored.
class RefusingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

struct Windows {
    QWidget first;
    QWidget second;
    RefusingWindow refusing;
    QWidget panel;

    // Qt leaves windows without this attribute out when it decides whether the last one has
    // closed.
    Windows() { panel.setAttribute(Qt::WA_QuitOnClose, false); }
};

// What happens to the windows in one turn of the event loop, with only `first` shown before.
struct WindowCase {
    const char* name;
    std::function<void(Windows&)> act;
    bool delegateAgrees;
    QStringList calls;
};

// Must stay above kWindowCases, which copies it: variables in one file are initialised in the
// order they are written.
const QStringList kQuitCalls = {"afterLastWindowClosed", "shouldTerminate", "willTerminate"};

// Only a window that was visible and really closes counts, and only if no other is open. In the
// case where a second window is shown right after the close, the delegate is never asked, so the
// decision is taken after the step and not inside close(). The title-bar case closes the native
// window, which exists because first was shown beforehand.
const WindowCase kWindowCases[] = {
    {"closing the last window quits", [](Windows& w) { w.first.close(); }, true, kQuitCalls},
    {"the user closing it from its title bar", [](Windows& w) { w.first.windowHandle()->close(); }, true,
     kQuitCalls},
    {"a delegate that says no keeps the program",
     [](Windows& w) { w.first.close(); },
     false,
     {"afterLastWindowClosed"}},
    {"hiding the last window is not closing it", [](Windows& w) { w.first.hide(); }, true, {}},
    {"another window is still open",
     [](Windows& w) {
         w.second.show();
         w.first.close();
     },
     true,
     {}},
    {"a window shown right after the close",
     [](Windows& w) {
         w.first.close();
         w.second.show();
     },
     true,
     {}},
    {"closing a window that was already hidden",
     [](Windows& w) {
         w.first.hide();
         w.first.close();
     },
     true,
     {}},
    {"a window that refuses to close",
     [](Windows& w) {
         w.refusing.show();
         w.first.hide();
         w.refusing.close();
     },
     true,
     {}},
    {"closing a panel",
     [](Windows& w) {
         w.panel.show();
         w.first.hide();
         w.panel.close();
     },
     true,
     {}},
};

TEST(ApplicationLastWindow, ClosingItAsksTheDelegate) {
    for (const WindowCase& c : kWindowCases) {
        SCOPED_TRACE(c.name);
        FakeDelegate delegate;
        delegate.terminateAfterLastWindowClosed = c.delegateAgrees;
        Application app;
        app.setDelegate(&delegate);
        // Made after the application, which widgets need, and destroyed before it.
        Windows windows;
        windows.first.show();

        // The loop should end just when the full quit sequence is expected, so the table needs no
        // separate column for it.
        EXPECT_EQ(applicationEndsLoop([&] { c.act(windows); }), c.calls == kQuitCalls);
        EXPECT_EQ(delegate.calls, c.calls);
    }
}

TEST(ApplicationEnd, IsImmediateAndKeepsWhatWasWritten) {
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto endWithDiagnostic = [] {
        FakeDelegate delegate;
        Application app;
        app.setDelegate(&delegate);
        // Standard output goes where the test can read it; a line not yet ended stays in its buffer.
        dup2(fileno(stderr), fileno(stdout));
        std::fputs("last diagnostic", stdout);
        // The text above has no line feed and is still in the buffer, so it reaches the test only
        // if this call flushes before the process ends.
        Application::endImmediately(3);
    };
    // EXPECT_EXIT matches against standard error. The missing "will terminate" shows that the
    // delegate was not told, unlike in an ordinary quit.
    EXPECT_EXIT(endWithDiagnostic(), ::testing::ExitedWithCode(3),
                ::testing::AllOf(::testing::HasSubstr("last diagnostic"),
                                 ::testing::Not(::testing::HasSubstr("will terminate"))));
}

} // namespace
