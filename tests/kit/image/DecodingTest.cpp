/*
 * Feeds pictures built by the tests to the decoder as files, as bytes and through a device, and
 * checks the size, turn, colours and errors that come back. Many pictures are a plain field with a
 * red marker, so a few sampled pixels show which way the decoder turned them. Whole and bounded
 * decoding share several tables of cases, because both have to give the same turn, colours and
 * refusals. A null image means failure, with the reason in the error's code and description.
 * Pixels are compared with a tolerance, since lossy formats shift them slightly.
 */
#include "ImageFixtures.h"
#include "TempHome.h"

#include "kit/image/Decoding.h"
#include "kit/image/ImageError.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

using namespace image_fixtures;
using kit::image::ErrorCode;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Stored 400 × 300 with a red marker bottom left; orientation 6 shows it turned a quarter clockwise,
// which brings the marker to the top left of a 300 × 400 picture.
QByteArray turnedPhoto() {
    // A quarter turn clockwise moves a stored pixel (x, y) to (299 - y, x). The bottom left pixel
    // (0, 299) therefore lands on (0, 0), and the marker's 60 × 60 square fills the top left
    // corner.
    const QImage stored = marked({400, 300}, kBlue, QRect(0, 240, 60, 60), kRed);
    return withOrientation(encoded(stored, "jpeg", 95), 6);
}

// Samples at a twentieth of the way in from the edges, so the same check fits whole and scaled
// pictures. On 300 × 400 the first point is (15, 20), inside the 60 pixel marker; on 74 × 99 it is
// (3, 4), inside one of about 15. The third point is bottom left, where the marker would still be
// if the picture had not been turned.
void expectUpright(const QImage& image) {
    EXPECT_TRUE(near(image.pixel(image.width() / 20, image.height() / 20), kRed, 40));
    EXPECT_TRUE(near(image.pixel(image.width() * 19 / 20, image.height() * 19 / 20), kBlue, 40));
    EXPECT_TRUE(near(image.pixel(image.width() / 20, image.height() * 19 / 20), kBlue, 40));
}

} // namespace

QByteArray tiffTurned(const QImage& stored, QImageIOHandler::Transformations turn) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // The turn is handed to the writer and has to be set before the write; no orientation bytes
    // are patched in afterwards, as they are for the JPEG.
    writer.setTransformation(turn);
    writer.write(stored);
    return bytes;
}

TEST(Decoding, TurnsAnOrientedPhotoUprightWithinTheBound) {
    const QImage stored = marked({400, 300}, kBlue, QRect(0, 240, 60, 60), kRed);
    const QByteArray jpeg = turnedPhoto();
    // Checks the fixture first: if the orientation were not in the file, a failure further down
    // would be blamed on the decoder.
    ASSERT_EQ(QImageReader(saved("turned.jpg", jpeg)).transformation(),
              QImageIOHandler::TransformationRotate90);

    struct Format {
        const char* name;
        QByteArray bytes;
    };
    // One stored picture and one turn, carried in five formats, so that a single table of expected
    // sizes serves them all.
    const Format formats[] = {
        {"turned.jpg", jpeg},
        {"turned.png", pngWithOrientation(encoded(stored, "png"), 6)},
        {"turned.tif", tiffTurned(stored, QImageIOHandler::TransformationRotate90)},
        {"turned.webp", webpWithOrientation(encoded(stored, "webp", 95), stored.size(), 6)},
        {"turned.heic", heic(stored, {.orientation = 6})},
    };
    struct Case {
        const char* what;
        std::optional<int> bound;
        QSize size;
    };
    // The bound limits the longer side of the picture as shown, after the turn. With a bound of
    // 200, 300 × 400 is halved to 150 × 200; with 99 the width is 300 × 99 / 400 = 74.25, which
    // gives 74.
    const Case cases[] = {
        {"whole picture", std::nullopt, {300, 400}},
        {"bounded below its size", 200, {150, 200}},
        {"bounded by an odd size", 99, {74, 99}},
        {"a bound above its size does not enlarge", 1000, {300, 400}},
    };
    for (const Format& format : formats) {
        const QString path = saved(format.name, format.bytes);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format.name) + ", " + c.what);
            kit::Error error;
            const QImage image = c.bound ? kit::image::decodeBounded(path, *c.bound, &error)
                                         : kit::image::decodeFull(path, &error);
            ASSERT_FALSE(image.isNull()) << error.description.toStdString();
            EXPECT_EQ(image.size(), c.size);
            expectUpright(image);
        }
    }
}

// A file chooser offers the files read here, in either case of their suffix, and nothing else.
TEST(Decoding, NamesThePatternsOfTheFilesItReads) {
    const QStringList patterns = kit::image::decodableNamePatterns();
    const auto offered = [&patterns](const QString& name) {
        return std::any_of(patterns.begin(), patterns.end(), [&name](const QString& pattern) {
            // The wildcard has to match the whole name, which is why a.jpg.part is not taken for a
            // JPEG. Matching minds the case, so A.JPG is offered only if a pattern covers the
            // upper-case suffix too.
            return QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(name).hasMatch();
        });
    };
    for (const char* name : {"a.jpg", "a.jpeg", "A.JPG", "a.png", "a.tif", "a.tiff", "a.webp", "a.heic",
                             "IMG_0001.HEIC", "a.heif", "a.gif"})
        EXPECT_TRUE(offered(QLatin1String(name))) << name;
    for (const char* name : {"notes.txt", "card.vcf", "a.jpg.part"})
        EXPECT_FALSE(offered(QLatin1String(name))) << name;
}

// Where the stored top left corner shows for each EXIF orientation, read by Qt (JPEG) and by us (PNG).
TEST(Decoding, FollowsEveryExifOrientation) {
    const QImage stored = marked({400, 300}, kBlue, QRect(0, 0, 60, 60), kRed);
    struct Case {
        quint16 orientation;
        bool upright; // the picture keeps its stored width and height
        // The corner where the marker shows, as 0 or 1 for each axis: x is 1 at the right, y is 1
        // at the bottom.
        QPoint corner;
    };
    const Case cases[] = {
        {1, true, {0, 0}},  {2, true, {1, 0}},  {3, true, {1, 1}},  {4, true, {0, 1}},
        {5, false, {0, 0}}, {6, false, {1, 0}}, {7, false, {1, 1}}, {8, false, {0, 1}},
    };
    for (const char* format : {"jpeg", "png"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format) + " orientation " + std::to_string(c.orientation));
            const QByteArray plain = encoded(stored, format, 95);
            const QByteArray bytes = std::string_view(format) == "png"
                                         ? pngWithOrientation(plain, c.orientation)
                                         : withOrientation(plain, c.orientation);
            const QImage image = kit::image::decodeFull(bytes);
            // Orientations 5 to 8 swap width and height, so 400 × 300 becomes 300 × 400. The
            // sample points below are worked out from the size, so a wrong one ends the test here.
            ASSERT_EQ(image.size(), c.upright ? stored.size() : stored.size().transposed());
            // Ten pixels in from the expected corner, well inside the 60 pixel marker. For
            // orientation 6 that is (290, 10) on a 300 × 400 picture; the opposite corner must be
            // blue.
            const int x = c.corner.x() ? image.width() - 10 : 10;
            const int y = c.corner.y() ? image.height() - 10 : 10;
            EXPECT_TRUE(near(image.pixel(x, y), kRed, 40));
            EXPECT_TRUE(near(image.pixel(image.width() - 1 - x, image.height() - 1 - y), kBlue, 40));
        }
    }
}

QImage filled(const QColor& colour, const QColorSpace& space, QImage::Format format = QImage::Format_RGB32) {
    QImage image(80, 60, format);
    image.fill(colour);
    // Setting the colour space only labels the picture and leaves its numbers alone, so the given
    // colour is meant in that space and not in sRGB.
    image.setColorSpace(space);
    return image;
}

// A profile whose red primary is sRGB's green, its green sRGB's blue and its blue sRGB's red: read
// without its transform, every hue turns by a third.
QColorSpace rotatedPrimaries() {
    // The points are white, red, green and blue, in that order. A stored (200, 30, 60) puts its
    // 200 into sRGB's green, its 30 into blue and its 60 into red, which makes (60, 200, 30).
    // White and the transfer curve are those of sRGB, so nothing else changes.
    return QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.30, 0.60), QPointF(0.15, 0.06), QPointF(0.64, 0.33),
                       QColorSpace::TransferFunction::SRgb);
}

TEST(Decoding, ConvertsToSRgbThroughTheFilesProfile) {
    const QColorSpace p3(QColorSpace::DisplayP3);
    const QColorSpace adobe(QColorSpace::AdobeRgb);
    const QColor warm(200, 100, 50);
    const QColor green(60, 160, 90);
    // The marker stays in a corner because the test samples the centre, which must be the plain
    // field before and after the turn.
    const QImage turned = marked({80, 60}, warm, QRect(0, 50, 10, 10), kRed);
    QImage turnedP3 = turned;
    turnedP3.setColorSpace(p3);
    struct Case {
        const char* name;
        QByteArray bytes;
        QColor expected;
        int tolerance;
    };
    // The expected colours are in sRGB. The tolerance is 2 for PNG and TIFF and 3 or 4 for the
    // formats written with loss. A file without a profile is read as sRGB already, so its colour
    // must come back unchanged.
    const Case cases[] = {
        {"p3.jpg", encoded(filled(warm, p3), "jpeg", 95), p3InSRgb(warm), 3},
        {"adobe.jpg", encoded(filled(green, adobe), "jpeg", 95), adobeInSRgb(green), 3},
        {"rotated-primaries.png", encoded(filled(QColor(200, 30, 60), rotatedPrimaries()), "png"),
         QColor(60, 200, 30), 2},
        {"p3.tif", encoded(filled(warm, p3), "tiff"), p3InSRgb(warm), 2},
        {"p3.webp", encoded(filled(warm, p3), "webp", 100), p3InSRgb(warm), 4},
        {"p3.heic", heic(filled(warm, p3)), p3InSRgb(warm), 4},
        {"p3-nclx.heic", heic(filled(warm, p3), {.asNclx = true}), p3InSRgb(warm), 4},
        {"p3-10-bit.heic", heic(filled(warm, p3), {.bits = 10}), p3InSRgb(warm), 4},
        {"p3-turned.jpg", withOrientation(encoded(turnedP3, "jpeg", 95), 6), p3InSRgb(warm), 3},
        {"no-profile.jpg", encoded(filled(warm, {}), "jpeg", 95), warm, 3},
    };
    for (const Case& c : cases) {
        const QString path = saved(c.name, c.bytes);
        // A bound of 40 halves the 80 × 60 picture, so the second pass puts the colour conversion
        // and the scaling to work together.
        for (const bool bounded : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bounded ? ", bounded" : ", whole"));
            kit::Error error;
            const QImage image =
                bounded ? kit::image::decodeBounded(path, 40, &error) : kit::image::decodeFull(path, &error);
            ASSERT_FALSE(image.isNull()) << error.description.toStdString();
            const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
            EXPECT_TRUE(near(centre, c.expected, c.tolerance))
                << qRed(centre) << "," << qGreen(centre) << "," << qBlue(centre) << " against "
                << c.expected.name().toStdString();
            // The result may carry no colour space or sRGB, but not the file's own: converted
            // pixels still labelled with the old profile would be converted a second time by
            // whoever honours the label.
            EXPECT_TRUE(!image.colorSpace().isValid() ||
                        image.colorSpace() == QColorSpace(QColorSpace::SRgb));
        }
    }
}

TEST(Decoding, ReadsFromADevice) {
    QByteArray bytes = turnedPhoto();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The device has to be open for reading beforehand, and there is no file name here to tell the
    // format from.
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
    // Half the bytes still begin as a proper JPEG, so the failure must be reported as damage and
    // not as something that is no picture.
    EXPECT_TRUE(kit::image::decodeFull(photo.left(photo.size() / 2), &error).isNull());
    EXPECT_EQ(error.code, int(kit::image::ErrorCode::Damaged));
}

TEST(Decoding, AcceptsWellFormedVariants) {
    const QImage picture = marked({120, 80}, kBlue, QRect(0, 0, 20, 20), kRed);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Bytes after the end of the picture do no harm, and the content decides the format: the PNG
    // named .jpg is read as a PNG.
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
    const QByteArray heif = heic(marked({400, 300}, kBlue, QRect(0, 0, 40, 40), kRed));
    struct Case {
        // The name also serves as the expected mention in the error's description.
        const char* name;
        std::optional<QByteArray> bytes; // none: no file at all
        ErrorCode code;
    };
    // A file cut short still counts as damaged when only its first 300 bytes are left, because its
    // beginning shows what it was; an empty file or plain text is no image at all. The bombs are
    // small files that claim huge sizes: at four bytes a pixel, 100000 × 100000 would need 40 GB.
    // The JPEG one claims 600 million pixels, ten times the photo that must open in the last test.
    const Case cases[] = {
        {"missing.jpg", std::nullopt, ErrorCode::CannotOpen},
        {"empty.jpg", QByteArray(), ErrorCode::NotAnImage},
        {"notes.jpg", QByteArray("These are my notes, not a photo.\n"), ErrorCode::NotAnImage},
        {"truncated.jpg", jpeg.left(jpeg.size() / 2), ErrorCode::Damaged},
        {"headless.jpg", jpeg.left(300), ErrorCode::Damaged},
        {"truncated.png", png.left(png.size() / 2), ErrorCode::Damaged},
        {"bomb.png", pngClaiming(100000, 100000), ErrorCode::TooLarge},
        {"bomb.jpg", withFrameSize(jpeg, 30000, 20000), ErrorCode::TooLarge},
        {"twelve-bit.jpg", withPrecision(jpeg, 12), ErrorCode::UnsupportedDepth},
        {"truncated.heic", heif.left(heif.size() / 2), ErrorCode::Damaged},
        {"bomb.heic", heicClaiming(heif, 30000, 20000), ErrorCode::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the missing file the path is only put together and nothing is written, so opening it
        // has to fail.
        const QString path =
            c.bytes ? saved(c.name, *c.bytes) : testing_support::currentHome().tempFolder() + "/" + c.name;
        for (const bool bounded : {false, true}) {
            kit::Error error;
            const QImage image =
                bounded ? kit::image::decodeBounded(path, 200, &error) : kit::image::decodeFull(path, &error);
            EXPECT_TRUE(image.isNull());
            EXPECT_EQ(error.domain, kit::image::errorDomain);
            EXPECT_EQ(error.code, int(c.code));
            // The user may have picked several files, so the message must say which one failed,
            // whichever way it was decoded.
            EXPECT_TRUE(error.description.contains(c.name)) << error.description.toStdString();
        }
    }
}

// Transparency survives the decode (white comes when a JPEG is written); 10 bits come as 16.
TEST(Decoding, KeepsTheDepthAndAlphaOfAHeic) {
    // The left half is fully transparent and the right half opaque, so one picture shows both that
    // alpha is kept and that colour is not disturbed by it.
    const QImage half = marked({64, 48}, QColor(0, 0, 0, 0), QRect(32, 0, 32, 48), QColor(200, 100, 50),
                               QImage::Format_ARGB32);
    for (const int bits : {8, 10}) {
        SCOPED_TRACE(bits);
        kit::Error error;
        const QImage image = kit::image::decodeFull(heic(half, {.bits = bits}), &error);
        ASSERT_FALSE(image.isNull()) << error.description.toStdString();
        // Four channels of 8 bits make 32 bits a pixel, so anything deeper shows that the extra
        // precision of the 10-bit file was kept; the 8-bit file must not grow.
        EXPECT_EQ(image.depth() > 32, bits > 8);
        EXPECT_EQ(qAlpha(image.pixel(8, 24)), 0);
        EXPECT_TRUE(near(image.pixel(56, 24), QColor(200, 100, 50), 4)) << std::hex << image.pixel(56, 24);
    }
}

// A sound file the decoder cannot read is not called damaged.
TEST(Decoding, SaysA12BitJpegCannotBeRead) {
    const QByteArray jpeg = encoded(marked({40, 30}, kBlue, QRect(0, 0, 4, 4), kRed), "jpeg", 90);
    kit::Error error;
    EXPECT_TRUE(kit::image::decodeFull(withPrecision(jpeg, 12), &error).isNull());
    EXPECT_EQ(error.code, int(ErrorCode::UnsupportedDepth));
    // The bytes come without a file name, so only the end of the sentence is compared and its
    // opening words are left free.
    EXPECT_TRUE(error.description.endsWith(" is a 12-bit JPEG that cannot be read."))
        << error.description.toStdString();
    EXPECT_FALSE(error.description.contains("damaged"));
}

// A camera or a sync client may still be writing the file, or cut it short, while it is decoded:
// the decode gives the picture or a clean failure, never a crash through a mapping of the file.
TEST(Decoding, AFileThatShrinksWhileReadFailsCleanly) {
    // Twelve million pixels of a busy pattern, which JPEG compresses poorly: the large file keeps
    // the decoder reading long enough for the cut to fall in the middle.
    QImage noisy(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x)
            line[x] = qRgb((x * 7 + y * 13) & 255, (x * y) & 255, (x ^ y) & 255);
    }
    const QByteArray bytes = encoded(noisy, "jpeg", 95);
    // Lets go of 48 MB of pixels that are no longer needed once the picture is encoded.
    noisy = QImage();
    const QString path = saved("growing.jpg", bytes);
    // The links under /proc/self/fd name the resolved path, so a path that runs through a symbolic
    // link would never compare equal.
    const QString target = QFileInfo(path).canonicalFilePath();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QFile::resize(path, bytes.size());
        {
            // Growing a file that was cut fills the new part with zeros, so the real bytes are
            // written over it before each round. The block closes this handle before the cutter
            // starts; otherwise the cutter would find the test's own descriptor and cut the file
            // before the decoder had opened it.
            QFile rewrite(path);
            ASSERT_TRUE(rewrite.open(QIODevice::ReadWrite));
            rewrite.write(bytes);
        }
        // Cut the file short as soon as the decoder has it open.
        std::atomic<bool> done = false;
        // Looks through the process's open descriptors again and again until one points at the
        // photo, cuts the file once and ends. If the decoder finishes before it is noticed, the
        // flag ends the loop instead.
        std::thread cutter([&] {
            while (!done) {
                for (const QFileInfo& fd :
                     QDir("/proc/self/fd")
                         .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                    if (fd.symLinkTarget() == target) {
                        // The cut goes deeper each round: to a half, a third and then a quarter of
                        // the file.
                        QFile::resize(path, bytes.size() / (round + 2));
                        return;
                    }
                }
            }
        });
        kit::Error error;
        const QImage image = kit::image::decodeFull(path, &error);
        // Must come before the join, or a cutter that never saw the file open would loop for ever
        // and the test would hang. Nothing between the thread's start and the join may leave the
        // test early, since destroying a thread that was not joined ends the program.
        done = true;
        cutter.join();
        // Either outcome is right, because the cut may come after the decoder has read what it
        // needs; but a failure must be reported as damage and a success must have the full size.
        if (image.isNull())
            EXPECT_EQ(error.code, int(ErrorCode::Damaged)) << error.description.toStdString();
        else
            EXPECT_EQ(image.size(), QSize(4000, 3000));
    }
    // Cut before the read, the file is refused as incomplete.
    QFile::resize(path, bytes.size() / 2);
    kit::Error error;
    EXPECT_TRUE(kit::image::decodeFull(path, &error).isNull());
    EXPECT_EQ(error.code, int(ErrorCode::Damaged));
}

TEST(Decoding, RefusesABoundBelowOnePixel) {
    // The photo itself is sound, so the error can only come from the bound.
    const QString path = saved("photo.jpg", turnedPhoto());
    kit::Error error;
    EXPECT_TRUE(kit::image::decodeBounded(path, 0, &error).isNull());
    EXPECT_EQ(error.code, int(ErrorCode::InvalidSize));
}

// Over QImageReader's default allocation limit of 128 MB once decoded.
TEST(Decoding, OpensASixtyMegapixelPhoto) {
    const QColor colour(40, 120, 200);
    // At four bytes a pixel this takes 240 MB.
    QImage big(10000, 6000, QImage::Format_RGB32);
    big.fill(colour);
    const QString path = saved("big.jpg", encoded(big, "jpeg", 50));
    // Frees the source, so that it is not held beside the decoded picture of the same size.
    big = QImage();

    kit::Error error;
    const QImage bounded = kit::image::decodeBounded(path, 800, &error);
    ASSERT_FALSE(bounded.isNull()) << error.description.toStdString();
    // The longer side comes down from 10000 to 800, and the height follows as 6000 × 800 / 10000 =
    // 480.
    EXPECT_EQ(bounded.size(), QSize(800, 480));
    EXPECT_TRUE(near(bounded.pixel(400, 240), colour, 4));

    const QImage whole = kit::image::decodeFull(path, &error);
    ASSERT_FALSE(whole.isNull()) << error.description.toStdString();
    EXPECT_EQ(whole.size(), QSize(10000, 6000));
}
