/*
 * Hands out cached thumbnails and decodes missing ones on a thread pool. A miss puts its key in
 * waiting_ and queue_ and starts one pool task; that task decodes whichever key is then at the
 * front and posts the picture back to the object's own thread, where deliver() caches it and
 * signals. Only queue_ is shared with workers, under mutex_; cache_ and waiting_ have no lock.
 */
#include "kit/image/ThumbnailCache.h"

#include "kit/image/Decoding.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHashFunctions>
#include <QMutexLocker>

#include <algorithm>

namespace kit::image {

namespace {

constexpr size_t kMaxQueued = 256;
// A failed file costs a little, so a folder of broken files cannot fill the budget with nothing.
constexpr qint64 kFailedCost = 256;

} // namespace

// Covers the same three fields as Key's operator==, so equal keys hash alike.
size_t qHash(const ThumbnailCache::Key& key, size_t seed) {
    return qHashMulti(seed, key.path, key.version, key.pixelSize);
}

ThumbnailCache::ThumbnailCache(qint64 maxBytes, QObject* parent)
    : QObject(parent)
    , cache_(maxBytes) {
    // Half the cores, within 1 to 4: 16 cores give 4, a single core gives 1.
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
}

ThumbnailCache::~ThumbnailCache() {
    {
        // Tasks not yet run then find the queue empty and return, so the wait below covers only
        // decodes under way. It must come before the members go, as workers use mutex_ and queue_.
        QMutexLocker lock(&mutex_);
        queue_.clear();
    }
    pool_.waitForDone();
}

QImage ThumbnailCache::thumbnail(const QString& path, qint64 version, int pixelSize, Status* status) {
    const Key key{path, version, pixelSize};
    if (Entry* entry = cache_.object(key)) {
        if (status) *status = entry->image.isNull() ? Status::Failed : Status::Ready;
        return entry->image;
    }
    if (status) *status = Status::Pending;
    if (path.isEmpty() || pixelSize <= 0) {
        if (status) *status = Status::Failed;
        return {};
    }
    if (waiting_.contains(key)) return {};
    waiting_.insert(key);
    {
        QMutexLocker lock(&mutex_);
        queue_.push_front(key);
        if (queue_.size() > kMaxQueued) {
            const Key dropped = queue_.back();
            queue_.pop_back();
            // Forgetting the dropped key lets a later call queue it again. Its pool task stays and
            // finds either another key or an empty queue.
            waiting_.remove(dropped);
        }
    }
    pool_.start([this] { decodeNext(); });
    return {};
}

int ThumbnailCache::queuedCount() const {
    QMutexLocker lock(&mutex_);
    return int(queue_.size());
}

// On a worker: the newest request is decoded; its picture goes back to the GUI thread.
void ThumbnailCache::decodeNext() {
    Key key;
    {
        QMutexLocker lock(&mutex_);
        if (queue_.empty()) return;
        key = queue_.front();
        queue_.pop_front();
    }
    QImage image = decodeBounded(key.path, key.pixelSize);
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    QMetaObject::invokeMethod(
        this, [this, key, image] { deliver(key, image); }, Qt::QueuedConnection);
}

void ThumbnailCache::deliver(const Key& key, const QImage& image) {
    // Both updates precede the signal, so a slot calling thumbnail() at once is not turned away as
    // still waiting.
    waiting_.remove(key);
    const qint64 cost = image.isNull() ? kFailedCost : std::max<qint64>(image.sizeInBytes(), kFailedCost);
    cache_.insert(key, new Entry{image}, cost);
    emit thumbnailReady(key.path, key.version, key.pixelSize);
}

bool ThumbnailCache::waitForDone(int msecs) {
    const QDeadlineTimer deadline(msecs < 0 ? QDeadlineTimer::Forever : msecs);
    while (!waiting_.isEmpty()) {
        if (deadline.hasExpired()) return false;
        // Short waits let the deadline be checked; waiting_ empties only once the posted
        // deliveries are sent here.
        pool_.waitForDone(10);
        QCoreApplication::sendPostedEvents(this);
    }
    return true;
}

} // namespace kit::image
