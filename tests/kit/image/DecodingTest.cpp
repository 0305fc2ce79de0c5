#include "ImageFixtures.h"
#include "TempHome.h"

#include "kit/image/Decoding.h"
#include "kit/image/ImageError.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

#include <optional>

using namespace image_fixtures;
using kit::image::ErrorCode;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Stored 400 × 300 with a red marker bottom left; orientation 6 shows it turned a quarter clockwise,
// which brings the marker to the top left of a 300 × 400 picture.
QByteArray turnedPhoto() {
    const QImage stored = marked({400, 300}, kBlue, QRect(0, 240, 60, 60), kRed);
    return withOrientation(encoded(stored, "jpeg", 95), 6);
}

void expectUpright(const QImage& image) {
    EXPECT_TRUE(near(image.pixel(image.width() / 20, image.height() / 20), kRed, 40));
    EXPECT_TRUE(near(image.pixel(image.width() * 19 / 20, image.height() * 19 / 20), kBlue, 40));
    EXPECT_TRUE(near(image.pixel(image.width() / 20, image.height() * 19 / 20), kBlue, 40));
}

} // namespace

TEST(Decoding, TurnsAnOrientedPhotoUprightWithinTheBound) {
    const QString path = saved("turned.jpg", turnedPhoto());
    ASSERT_EQ(QImageReader(path).transformation(), QImageIOHandler::TransformationRotate90);

    struct Case {
        const char* what;
        std::optional<int> bound;
        QSize size;
    };
    const Case cases[] = {
        {"whole picture", std::nullopt, {300, 400}},
        {"bounded below its size", 200, {150, 200}},
        {"bounded by an odd size", 99, {74, 99}},
        {"a bound above its size does not enlarge", 1000, {300, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Error error;
        const QImage image = c.bound ? kit::image::decodeBounded(path, *c.bound, &error)
                                     : kit::image::decodeFull(path, &error);
        ASSERT_FALSE(image.isNull()) << error.description.toStdString();
        EXPECT_EQ(image.size(), c.size);
        expectUpright(image);
    }
}

TEST(Decoding, ReadsFromADevice) {
    QByteArray bytes = turnedPhoto();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = kit::image::decodeBounded(&buffer, 200);
    EXPECT_EQ(image.size(), QSize(150, 200));
    expectUpright(image);
}

TEST(Decoding, ReadsBytesInMemoryWithTheSameGuards) {
    const QImage image = kit::image::decodeFull(turnedPhoto());
    EXPECT_EQ(image.size(), QSize(300, 400));
    expectUpright(image);

    // A truncated JPEG is refused, as it is from a file.
    const QByteArray photo = turnedPhoto();
    kit::Error error;
    EXPECT_TRUE(kit::image::decodeFull(photo.left(photo.size() / 2), &error).isNull());
    EXPECT_EQ(error.code, int(kit::image::ErrorCode::Damaged));
}

TEST(Decoding, AcceptsWellFormedVariants) {
    const QImage picture = marked({120, 80}, kBlue, QRect(0, 0, 20, 20), kRed);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"plain.jpg", encoded(picture, "jpeg", 90)},
        {"progressive.jpg", encoded(picture, "jpeg", 90, true)},
        {"trailing.jpg", encoded(picture, "jpeg", 90) + QByteArray("camera maker notes")},
        {"named-wrongly.jpg", encoded(picture, "png")},
        {"picture.png", encoded(picture, "png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::Error error;
        const QImage image = kit::image::decodeFull(saved(c.name, c.bytes), &error);
        ASSERT_FALSE(image.isNull()) << error.description.toStdString();
        EXPECT_EQ(image.size(), picture.size());
        EXPECT_TRUE(near(image.pixel(5, 5), kRed, 40));
    }
}

TEST(Decoding, RefusesWhatIsNotAReadablePicture) {
    const QByteArray jpeg = encoded(marked({400, 300}, kBlue, QRect(0, 0, 40, 40), kRed), "jpeg", 90);
    const QByteArray png = encoded(marked({400, 300}, kBlue, QRect(0, 0, 40, 40), kRed), "png");
    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // none: no file at all
        ErrorCode code;
    };
    const Case cases[] = {
        {"missing.jpg", std::nullopt, ErrorCode::CannotOpen},
        {"empty.jpg", QByteArray(), ErrorCode::NotAnImage},
        {"notes.jpg", QByteArray("These are my notes, not a photo.\n"), ErrorCode::NotAnImage},
        {"truncated.jpg", jpeg.left(jpeg.size() / 2), ErrorCode::Damaged},
        {"headless.jpg", jpeg.left(300), ErrorCode::Damaged},
        {"truncated.png", png.left(png.size() / 2), ErrorCode::Damaged},
        {"bomb.png", pngClaiming(100000, 100000), ErrorCode::TooLarge},
        {"bomb.jpg", withFrameSize(jpeg, 30000, 20000), ErrorCode::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            c.bytes ? saved(c.name, *c.bytes) : testing_support::currentHome().tempFolder() + "/" + c.name;
        for (const bool bounded : {false, true}) {
            kit::Error error;
            const QImage image =
                bounded ? kit::image::decodeBounded(path, 200, &error) : kit::image::decodeFull(path, &error);
            EXPECT_TRUE(image.isNull());
            EXPECT_EQ(error.domain, kit::image::errorDomain());
            EXPECT_EQ(error.code, int(c.code));
            EXPECT_TRUE(error.description.contains(c.name)) << error.description.toStdString();
        }
    }
}

TEST(Decoding, RefusesABoundBelowOnePixel) {
    const QString path = saved("photo.jpg", turnedPhoto());
    kit::Error error;
    EXPECT_TRUE(kit::image::decodeBounded(path, 0, &error).isNull());
    EXPECT_EQ(error.code, int(ErrorCode::InvalidSize));
}

// Over QImageReader's default allocation limit of 128 MB once decoded.
TEST(Decoding, OpensASixtyMegapixelPhoto) {
    const QColor colour(40, 120, 200);
    QImage big(10000, 6000, QImage::Format_RGB32);
    big.fill(colour);
    const QString path = saved("big.jpg", encoded(big, "jpeg", 50));
    big = QImage();

    kit::Error error;
    const QImage bounded = kit::image::decodeBounded(path, 800, &error);
    ASSERT_FALSE(bounded.isNull()) << error.description.toStdString();
    EXPECT_EQ(bounded.size(), QSize(800, 480));
    EXPECT_TRUE(near(bounded.pixel(400, 240), colour, 4));

    const QImage whole = kit::image::decodeFull(path, &error);
    ASSERT_FALSE(whole.isNull()) << error.description.toStdString();
    EXPECT_EQ(whole.size(), QSize(10000, 6000));
}
