#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace kit::text {

// Work on a long document (composing a report) that keeps the window answering: while a job is
// current, the work reports its steps, and between them the event loop runs; once the job has
// taken a while a progress dialog with Cancel shows, modal to the window. Made on the stack around
// the work.
class LongJob {
public:
    LongJob(const QString& label, QWidget* window);
    ~LongJob();
    LongJob(const LongJob&) = delete;
    LongJob& operator=(const LongJob&) = delete;

    // For the work, `done` of `total` steps: false once the user has cancelled. Cheap enough to
    // call at every step; the window is served a few times a second.
    static bool step(qint64 done, qint64 total);

    bool wasCancelled() const;

private:
    void serve(qint64 done, qint64 total);

    QString label_;
    QPointer<QWidget> window_;
    QElapsedTimer started_;
    QElapsedTimer sinceServed_;
    std::unique_ptr<QProgressDialog> progress_;
    bool cancelled_ = false;
    LongJob* previous_;
};

} // namespace kit::text
