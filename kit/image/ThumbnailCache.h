#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <memory>

namespace kit::image {

// Small pictures of image files for views that show many of them: each is decoded once, off the
// GUI thread, bounded to the pixel size asked for, and kept while it fits in the memory budget (the
// least recently used go first). A picture is known by its file, a version the caller raises when
// the file changes, and its pixel size, so a changed photo or a bigger cell never shows a stale one.
//
// Requests wait in a short queue, newest first: while a view scrolls quickly, the cells it has left
// behind give way to the ones it shows, and a dropped request is simply made again when its cell
// is painted again.
class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    struct Key {
        QString path;
        qint64 version = 0;
        int pixelSize = 0;
        bool operator==(const Key&) const = default;
    };
    enum class Status { Ready, Pending, Failed };

    explicit ThumbnailCache(qint64 maxBytes = 96ll << 20, QObject* parent = nullptr);
    ~ThumbnailCache() override;

    // The picture when it has been decoded; otherwise null, with its decoding started (once).
    // Failed: the file is missing or is not a readable picture.
    QImage thumbnail(const QString& path, qint64 version, int pixelSize, Status* status = nullptr);

    qint64 maxBytes() const { return cache_.maxCost(); }
    void setMaxBytes(qint64 bytes) { cache_.setMaxCost(bytes); }
    // The bytes of the pictures kept now.
    qint64 bytes() const { return cache_.totalCost(); }
    int queuedCount() const;
    // Waits for the decodes under way and delivers their pictures; for tests and measurements.
    bool waitForDone(int msecs = -1);

signals:
    // A picture asked for is there (or failed): views repaint what shows it.
    void thumbnailReady(const QString& path, qint64 version, int pixelSize);

private:
    struct Entry {
        QImage image;
    };
    void decodeNext();
    void deliver(const Key& key, const QImage& image);

    QCache<Key, Entry> cache_;
    QThreadPool pool_;
    mutable QMutex mutex_;
    std::deque<Key> queue_; // newest first; guarded by mutex_
    QSet<Key> waiting_;     // queued or being decoded; GUI thread only
};

size_t qHash(const ThumbnailCache::Key& key, size_t seed = 0);

} // namespace kit::image
