/*
 * Writes small synthetic pictures through the image writer, reloads them with QImage and compares
 * pixels, size and colour space with what went in. Pictures come from marked() or fill(), and
 * target paths from inHome(). JPEG is lossy, so its pixels are compared through near() with a
 * tolerance, while PNG results are compared exactly. The failure tests check the false return
 * together with the kit::Error that was filled in, both for paths and for a device that stops
 * accepting data.
 */
#include "FaultyDevice.h"
#include "ImageFixtures.h"
#include "TempHome.h"

#include "kit/image/Adjustments.h"
#include "kit/image/ImageError.h"
#include "kit/image/Writing.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace image_fixtures;
using kit::image::ErrorCode;

namespace {

// The path is put together from the current home at each call, so a test can write a file and find
// it again by repeating the name.
QString inHome(const QString& name) {
    return testing_support::currentHome().tempFolder() + "/" + name;
}

// Left half fully transparent (its hidden colour black), right half opaque blue.
QImage halfTransparent(QImage::Format format) {
    // The rectangle starts at x = 50, so columns 0 to 49 are transparent and 50 to 99 blue. The
    // tests sample x = 10 and x = 90, well away from the edge, where JPEG blocks mix the two
    // colours.
    return marked({100, 50}, QColor(0, 0, 0, 0), QRect(50, 0, 50, 50), QColor(0, 0, 255), format);
}

} // namespace

TEST(Writing, JpegPutsWhiteUnderTransparentPixels) {
    struct Case {
        const char* what;
        QImage image;
    };
    // The three layouts store the same transparent pixels differently: plain 8-bit channels,
    // channels already multiplied by alpha, and 16-bit channels. A writer that merely dropped the
    // alpha would leave black on the left in each of them.
    const Case cases[] = {
        {"straight alpha", halfTransparent(QImage::Format_ARGB32)},
        {"premultiplied alpha", halfTransparent(QImage::Format_ARGB32_Premultiplied)},
        {"16-bit alpha", halfTransparent(QImage::Format_RGBA64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = inHome("flat.jpg");
        kit::Error error;
        ASSERT_TRUE(kit::image::writeJpeg(c.image, path, 0.9, &error)) << error.description.toStdString();
        const QImage back(path);
        EXPECT_TRUE(near(back.pixel(10, 25), QColor(255, 255, 255), 3));
        // The saturated blue is allowed to drift further than the white, 6 against 3, because
        // lossy encoding disturbs it more.
        EXPECT_TRUE(near(back.pixel(90, 25), QColor(0, 0, 255), 6));
    }
}

// Yellow at alpha 132 over white: red and green stay full, blue is what the white lends, 255 - 132.
TEST(Writing, FlattensEveryDepthOntoWhiteAsItBlends) {
    const QColor expected(255, 255, 123);
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                        QImage::Format_RGBA64, QImage::Format_RGBA64_Premultiplied}) {
        SCOPED_TRACE(int(format));
        QImage image(8, 8, format);
        image.fill(QColor(255, 255, 0, 132));
        // This only labels the pixels and leaves their numbers alone, so the blend below has to
        // work on the stored values and pass the label on.
        image.setColorSpace(QColorSpace::DisplayP3);
        const QImage flat = kit::image::flattenedOnWhite(image);
        EXPECT_FALSE(flat.hasAlphaChannel());
        // Compares two yes-or-no answers, not exact depths: a 32-bit source must not grow past 32
        // bits, and a 64-bit source must not be cut down to 8 bits a channel.
        EXPECT_EQ(flat.depth() > 32, image.depth() > 32) << "keeps its depth";
        EXPECT_EQ(flat.colorSpace(), image.colorSpace());
        EXPECT_TRUE(near(flat.pixel(4, 4), expected, 1)) << std::hex << flat.pixel(4, 4);
    }
}

TEST(Writing, JpegIsWrittenInSRgb) {
    QImage p3(40, 30, QImage::Format_ARGB32);
    // These numbers mean a Display P3 colour. The same colour in sRGB is about (215, 93, 31), so a
    // file that was only relabelled would read back with red near 200 and miss the tolerance of 3.
    p3.fill(QColor(200, 100, 50));
    p3.setColorSpace(QColorSpace::DisplayP3);
    const QString path = inHome("p3.jpg");
    ASSERT_TRUE(kit::image::writeJpeg(p3, path, 0.95));
    const QImage back(path);
    EXPECT_EQ(back.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_TRUE(near(back.pixel(20, 15), QColor(215, 93, 31), 3)) << std::hex << back.pixel(20, 15);
}

TEST(Writing, TheFormatDecidesWhetherAlphaSurvives) {
    const QImage image = halfTransparent(QImage::Format_ARGB32);
    kit::Error error;
    ASSERT_TRUE(kit::image::writeImage(image, inHome("kept.png"), {"png"}, &error));
    // PNG can hold alpha, so without a request to flatten the left half stays fully transparent.
    EXPECT_EQ(QImage(inHome("kept.png")).pixelColor(10, 25).alpha(), 0);

    // JPEG has no alpha: asked for generically, it still gets white rather than the hidden black.
    ASSERT_TRUE(kit::image::writeImage(image, inHome("generic.jpg"), {"JPEG", 0.8}, &error));
    EXPECT_TRUE(near(QImage(inHome("generic.jpg")).pixel(10, 25), QColor(255, 255, 255), 3));

    // The third option asks for white even though PNG could keep the transparency. PNG is
    // lossless, so the white must match exactly.
    ASSERT_TRUE(kit::image::writeImage(image, inHome("white.png"), {"png", -1, true}, &error));
    EXPECT_EQ(QImage(inHome("white.png")).pixelColor(10, 25), QColor(255, 255, 255));
}

TEST(Writing, QualityReachesTheEncoder) {
    // Random pixels have no smooth areas to compress, so the size of the JPEG follows the quality
    // closely. The mask applied below sets the top byte, which keeps each pixel opaque.
    QImage noise(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate() | 0xFF000000u);
    ASSERT_TRUE(kit::image::writeJpeg(noise, inHome("low.jpg"), 0.1));
    ASSERT_TRUE(kit::image::writeJpeg(noise, inHome("high.jpg"), 0.9));
    // Low quality must come to less than half the size of high quality, a margin wide enough for
    // the noise to differ from run to run.
    EXPECT_LT(QFileInfo(inHome("low.jpg")).size() * 2, QFileInfo(inHome("high.jpg")).size());
}

TEST(Writing, ReplacesAnExistingFileWhole) {
    const QString path = inHome("photo.jpg");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    // Closing flushes the old bytes to disk before the writer replaces them. They are no picture,
    // so a 100 by 50 image can be read back only if the new data took their place.
    old.close();

    ASSERT_TRUE(kit::image::writeJpeg(halfTransparent(QImage::Format_ARGB32), path, 0.8));
    EXPECT_EQ(QImage(path).size(), QSize(100, 50));
}

TEST(Writing, ReportsEveryFailure) {
    const QImage image = halfTransparent(QImage::Format_ARGB32);
    struct Case {
        const char* what;
        QImage image;
        QString path;
        QByteArray format;
        ErrorCode code;
    };
    // Each case breaks one thing and leaves the other arguments usable, so the code that comes
    // back points to that cause alone.
    const Case cases[] = {
        {"a folder that does not exist", image, inHome("missing/photo.jpg"), "jpeg", ErrorCode::CannotWrite},
        {"a format nobody writes", image, inHome("photo.nope"), "nope", ErrorCode::UnsupportedFormat},
        {"no picture", QImage(), inHome("photo.jpg"), "jpeg", ErrorCode::NoImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Error error;
        EXPECT_FALSE(kit::image::writeImage(c.image, c.path, {c.format, 0.8}, &error));
        EXPECT_EQ(error.domain, kit::image::errorDomain);
        EXPECT_EQ(error.code, int(c.code));
        EXPECT_FALSE(error.description.isEmpty());
        // Holds for the bad format and the null image too, whose folder is writable: a refused
        // write must not leave an empty file there.
        EXPECT_FALSE(QFile::exists(c.path));
    }
}

TEST(Writing, AFullDeviceIsAFailure) {
    const QImage image = marked({300, 300}, QColor(20, 200, 60), QRect(0, 0, 10, 10), QColor(0, 0, 0));
    for (const char* format : {"jpeg", "png"}) {
        SCOPED_TRACE(format);
        testing_support::FaultyDevice device(200);
        device.open(QIODevice::WriteOnly);
        kit::Error error;
        // Picture and format are both fine here, so CannotWrite can only come from the device. Two
        // formats are tried because each encoder has its own way of passing on a failed write.
        EXPECT_FALSE(kit::image::writeImage(image, &device, {format}, &error));
        EXPECT_EQ(error.code, int(ErrorCode::CannotWrite));
    }
}

TEST(Writing, ListsTheFormatsItWrites) {
    const QList<QByteArray> formats = kit::image::writableFormats();
    // Checks for membership and not for an exact list, since the formats Qt can write depend on
    // the plugins installed.
    EXPECT_TRUE(formats.contains("jpeg"));
    EXPECT_TRUE(formats.contains("png"));
    EXPECT_TRUE(formats.contains("bmp"));
}
