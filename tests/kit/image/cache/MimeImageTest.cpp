/*
 * Fills mime data the way a drag or a paste would and puts two questions to it: whether it offers
 * a picture at all, and whether that picture really decodes. The pictures are encoded and saved
 * first; then each table row fills a fresh QMimeData through its own function and names both
 * expected answers.
 */
#include "ImageFixtures.h"

#include "kit/image/MimeImage.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>

TEST(MimeImage, TellsWhetherADragCarriesAPictureThatDecodes) {
    const QImage picture = image_fixtures::marked(QSize(320, 240), Qt::blue, QRect(0, 0, 10, 10), Qt::red);
    const QByteArray jpeg = image_fixtures::encoded(picture, "JPEG", 90);
    const QString file = image_fixtures::saved("photo.jpg", jpeg);
    // Half of the bytes still begin as a JPEG does, so the file counts as a picture by its start
    // but cannot be decoded whole. Such input is what sets the two answers apart.
    const QString truncated = image_fixtures::saved("cut.jpg", jpeg.left(jpeg.size() / 2));
    const QString text = image_fixtures::saved("notes.txt", "words");
    const QString png = image_fixtures::saved("named.txt", image_fixtures::encoded(picture, "PNG"));
    const QString heic = image_fixtures::saved("IMG_0001.HEIC", image_fixtures::heic(picture));

    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool canMake;
        bool decodes;
    };
    // The returned function holds its own copy of the paths, because it runs later, in the loop,
    // when the argument list is gone.
    const auto urls = [](QStringList paths) {
        return [paths](QMimeData& data) {
            QList<QUrl> list;
            for (const QString& path : paths)
                list << (path.startsWith("http") ? QUrl(path) : QUrl::fromLocalFile(path));
            data.setUrls(list);
        };
    };
    const Case cases[] = {
        {"a photo file", urls({file}), true, true},
        {"a picture whatever its name", urls({png}), true, true},
        {"a phone's HEIC photo", urls({heic}), true, true},
        {"the first file decides", urls({text, file}), false, false},
        {"several photos", urls({file, file}), true, true},
        {"a damaged photo", urls({truncated}), true, false},
        {"a text file", urls({text}), false, false},
        {"a missing file", urls({"/nonexistent/photo.jpg"}), false, false},
        {"a remote address", urls({"https://example.com/photo.jpg"}), false, false},
        {"image data", [&](QMimeData& d) { d.setImageData(picture); }, true, true},
        {"image bytes", [&](QMimeData& d) { d.setData("image/jpeg", jpeg); }, true, true},
        {"damaged image bytes", [&](QMimeData& d) { d.setData("image/jpeg", jpeg.left(jpeg.size() / 2)); },
         true, false},
        {"text", [](QMimeData& d) { d.setText("words"); }, false, false},
        {"nothing", [](QMimeData&) {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, so that no format set by an earlier row is left in it.
        QMimeData data;
        c.fill(data);
        EXPECT_EQ(kit::image::canMakeImage(data), c.canMake);
        EXPECT_EQ(kit::image::decodesImage(data), c.decodes);
    }
}
