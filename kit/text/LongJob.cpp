#include "kit/text/LongJob.h"

#include <QApplication>
#include <QProgressDialog>

namespace kit::text {

namespace {

thread_local LongJob* running = nullptr;

// The window is served this often while work runs; the dialog shows once the work has taken this
// long, so that short reports print without it.
constexpr qint64 kServeEveryMs = 30;
constexpr qint64 kShowAfterMs = 400;

} // namespace

LongJob::LongJob(const QString& label, QWidget* window)
    : label_(label)
    , window_(window)
    , previous_(running) {
    started_.start();
    sinceServed_.start();
    running = this;
}

LongJob::~LongJob() {
    running = previous_;
}

bool LongJob::step(qint64 done, qint64 total) {
    LongJob* job = running;
    if (!job) return true;
    if (job->sinceServed_.elapsed() >= kServeEveryMs) job->serve(done, total);
    return !job->cancelled_;
}

bool LongJob::wasCancelled() const {
    return cancelled_;
}

void LongJob::serve(qint64 done, qint64 total) {
    sinceServed_.restart();
    if (!progress_ && started_.elapsed() >= kShowAfterMs) {
        // In front of whatever modal panel is up, else of the window.
        QWidget* owner =
            QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window_.data();
        progress_ = std::make_unique<QProgressDialog>(
            label_, QApplication::translate("kit::text::LongJob", "Cancel"), 0, 0, owner);
        progress_->setObjectName(QStringLiteral("longJobProgress"));
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setMinimumDuration(0);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
    }
    if (progress_) {
        constexpr int kScale = 1000;
        progress_->setMaximum(kScale);
        progress_->setValue(total > 0 ? int(done * kScale / total) : 0);
        cancelled_ = cancelled_ || progress_->wasCanceled();
    }
    QCoreApplication::processEvents();
    if (progress_) cancelled_ = cancelled_ || progress_->wasCanceled();
}

} // namespace kit::text
