/*
 * Asks the cache for thumbnails and checks its answers before and after the background decode. The
 * first request returns a null image with Pending, waitForDone lets the work end, and a repeated
 * request gives the picture or Failed. Path, version and pixel size together identify an entry, so
 * a repeat must use the same three values.
 */
#include "ImageFixtures.h"

#include "kit/image/ThumbnailCache.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using kit::image::ThumbnailCache;
using Status = ThumbnailCache::Status;

namespace {

// The left half is red and the right half blue, so a thumbnail shows whether the picture kept its
// layout.
QString photo(const QString& name, const QSize& size = QSize(1200, 800)) {
    const QImage image =
        image_fixtures::marked(size, Qt::blue, QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    return image_fixtures::saved(name, image_fixtures::encoded(image, "JPEG", 90));
}

} // namespace

TEST(ThumbnailCache, DecodesOnceOffTheGuiThreadBoundedToThePixelSize) {
    ThumbnailCache cache;
    QSignalSpy ready(&cache, &ThumbnailCache::thumbnailReady);
    const QString path = photo("a.jpg");
    // Starts with a value the call must not return, so Pending below proves that the status was
    // written.
    Status status = Status::Ready;
    EXPECT_TRUE(cache.thumbnail(path, 1, 150, &status).isNull());
    EXPECT_EQ(status, Status::Pending);
    // Asking again while it decodes starts nothing new.
    cache.thumbnail(path, 1, 150, &status);
    ASSERT_TRUE(cache.waitForDone(10000));
    // Two requests for the same entry give one signal, already delivered when waitForDone returns.
    EXPECT_EQ(ready.count(), 1);

    const QImage image = cache.thumbnail(path, 1, 150, &status);
    EXPECT_EQ(status, Status::Ready);
    // 1200 by 800 bounded to 150 is a division by 8, giving 150 by 100. The colours meet at x =
    // 75, between the two samples below.
    EXPECT_EQ(image.size(), QSize(150, 100));
    EXPECT_TRUE(image_fixtures::near(image.pixel(30, 50), Qt::red, 40));
    EXPECT_TRUE(image_fixtures::near(image.pixel(120, 50), Qt::blue, 40));
}

TEST(ThumbnailCache, ANewVersionOrPixelSizeIsANewPicture) {
    ThumbnailCache cache;
    const QString path = photo("a.jpg");
    cache.thumbnail(path, 1, 100);
    ASSERT_TRUE(cache.waitForDone(10000));
    // Only version 1 at 100 pixels has been decoded so far. Changing either number alone must miss
    // that entry and start a new decode.
    const std::tuple<qint64, int, Status> cases[] = {
        {1, 100, Status::Ready}, {2, 100, Status::Pending}, {1, 200, Status::Pending}};
    for (const auto& [version, size, expected] : cases) {
        Status status = Status::Ready;
        cache.thumbnail(path, version, size, &status);
        EXPECT_EQ(status, expected) << version << " " << size;
    }
    ASSERT_TRUE(cache.waitForDone(10000));
    EXPECT_EQ(cache.thumbnail(path, 1, 200).width(), 200);
}

TEST(ThumbnailCache, MissingAndUnreadableFilesFailOnce) {
    ThumbnailCache cache;
    const QString text = image_fixtures::saved("notes.jpg", "not a picture");
    // Three ways to fail: a file whose bytes are no picture despite its suffix, a path that does
    // not exist, and a null path.
    for (const QString& path : {text, QStringLiteral("/nonexistent/photo.jpg"), QString()}) {
        Status status = Status::Ready;
        cache.thumbnail(path, 0, 100, &status);
        ASSERT_TRUE(cache.waitForDone(10000));
        EXPECT_TRUE(cache.thumbnail(path, 0, 100, &status).isNull());
        // The second request gets Failed and not Pending, so the failure is remembered and the
        // file is not tried again.
        EXPECT_EQ(status, Status::Failed) << path.toStdString();
    }
}

TEST(ThumbnailCache, KeepsWithinItsMemoryBudget) {
    // The budget is 1,048,576 bytes. A 256 by 256 thumbnail at 4 bytes a pixel takes 262,144, so
    // about four fit and twelve versions must push older ones out.
    ThumbnailCache cache(1 << 20);
    const QString path = photo("big.jpg", QSize(1600, 1600));
    for (int version = 0; version < 12; ++version) {
        cache.thumbnail(path, version, 256);
        ASSERT_TRUE(cache.waitForDone(10000));
        EXPECT_LE(cache.bytes(), 1 << 20);
    }
    Status status = Status::Ready;
    cache.thumbnail(path, 11, 256, &status);
    EXPECT_EQ(status, Status::Ready);
    cache.thumbnail(path, 0, 256, &status);
    EXPECT_EQ(status, Status::Pending); // the oldest gave way
    // The last request started another decode; it is allowed to end before the cache is destroyed.
    ASSERT_TRUE(cache.waitForDone(10000));
}
