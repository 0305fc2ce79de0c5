#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace testing_support {

// Plays the user on a real dialog, one the code under test shows and waits in (no answerer is
// installed). While the dialog shows, `answer` is tried again every few milliseconds until the dialog
// is gone: one try can come before the dialog is ready for it. A dialog still shown at the deadline
// fails the test and is closed, so a wrong answer never hangs the run; a dialog that never showed
// fails the test when this object goes.
class RealDialog {
public:
    using Find = std::function<QWidget*()>;
    using Answer = std::function<void(QWidget*)>;

    RealDialog(QString what, Find find, Answer answer,
               std::chrono::milliseconds deadline = std::chrono::seconds(30));
    ~RealDialog();
    RealDialog(const RealDialog&) = delete;
    RealDialog& operator=(const RealDialog&) = delete;

    // The application's modal dialog, when it is a `Dialog`.
    template <class Dialog> static RealDialog modal(std::function<void(Dialog*)> answer) {
        return RealDialog(
            Dialog::staticMetaObject.className(),
            [] { return qobject_cast<Dialog*>(QApplication::activeModalWidget()); },
            [answer = std::move(answer)](QWidget* dialog) { answer(static_cast<Dialog*>(dialog)); });
    }
    // The visible top-level window of that object name.
    static RealDialog window(const QString& objectName, Answer answer);

private:
    struct Poll;
    std::unique_ptr<Poll> poll_;
};

} // namespace testing_support
