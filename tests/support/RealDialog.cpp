/*
 * Polls for a dialog with a timer and hands it to the answer callback until it is gone or time
 * runs out. The timer also fires inside the dialog's own event loop, so the object must be created
 * before the code that opens the dialog and blocks.
 */
#include "RealDialog.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace testing_support {

struct RealDialog::Poll {
    Poll(QString what, Find find, Answer answer, std::chrono::milliseconds deadline)
        : what(std::move(what))
        , find(std::move(find))
        , answer(std::move(answer))
        , deadline(deadline) {}

    QString what;
    Find find;
    Answer answer;
    std::chrono::milliseconds deadline;
    QTimer timer;
    QElapsedTimer since;
    // Turns null by itself when the dialog is deleted, possibly during its own answer.
    QPointer<QWidget> answered;
    bool shown = false;
    bool answering = false;

    void tick();
    void giveUp(QWidget* dialog);
};

void RealDialog::Poll::tick() {
    // An answer may run an event loop of its own; the timer must not answer again inside it.
    if (answering) return;
    QWidget* dialog = find();
    // Done once the answered dialog is deleted, hidden from `find` or replaced by another; a
    // second dialog is not answered.
    if (shown && (answered.isNull() || dialog != answered.data())) {
        timer.stop();
        return;
    }
    // Time counts from construction, not from when the dialog appeared. With no dialog by then,
    // polling just stops.
    if (since.elapsed() > deadline.count()) {
        giveUp(dialog);
        return;
    }
    if (!dialog) return;
    // Recorded before the answer runs, since the answer may delete the dialog.
    shown = true;
    answered = dialog;
    answering = true;
    answer(dialog);
    answering = false;
}

void RealDialog::Poll::giveUp(QWidget* dialog) {
    timer.stop();
    if (!dialog) return; // the destructor reports a dialog that never showed
    ADD_FAILURE() << "the " << what.toStdString() << " was still shown " << deadline.count()
                  << " ms after it was first looked for";
    // Rejecting ends a dialog's exec(), so the code waiting in it continues.
    if (auto* modal = qobject_cast<QDialog*>(dialog))
        modal->reject();
    else
        dialog->close();
}

RealDialog::RealDialog(QString what, Find find, Answer answer, std::chrono::milliseconds deadline)
    : poll_(std::make_unique<Poll>(std::move(what), std::move(find), std::move(answer), deadline)) {
    // The raw pointer stays valid: the timer is a member of the Poll it points to.
    QObject::connect(&poll_->timer, &QTimer::timeout, [poll = poll_.get()] { poll->tick(); });
    poll_->since.start();
    poll_->timer.start(10);
}

RealDialog::~RealDialog() {
    if (!poll_->shown) ADD_FAILURE() << "no " << poll_->what.toStdString() << " was shown";
}

RealDialog RealDialog::window(const QString& objectName, Answer answer) {
    return RealDialog(
        objectName,
        [objectName]() -> QWidget* {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == objectName && window->isVisible()) return window;
            return nullptr;
        },
        std::move(answer));
}

} // namespace testing_support
