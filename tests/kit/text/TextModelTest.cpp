/*
 * Checks the text kit's values: fitting pictures into boxes, the pixels an image keeps for a given
 * size, edits to attributed text, and the date and number formatters. The fitting and out-of-range
 * cases are tables walked by a loop, so a new case is one more row. Two effects reach beyond a
 * single test: the default locale set for the date formatter stays set, and one test writes a
 * picture into the temporary folder.
 */
#include "kit/text/AttributedString.h"
#include "kit/text/Formatters.h"
#include "kit/text/TextImage.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>

#include <cmath>
#include <limits>

namespace {

using kit::text::AttributedString;
using kit::text::Attributes;

// One row of the fitting table: an image, the box it must lie within, and the size it should come
// out at.
struct FitCase {
    QSizeF box, image;
    QSizeF fitted; // empty: no picture
};

// NaN fails every ordered comparison, so a guard that only asks whether a width is zero or less
// would let it through; one row below covers that.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The scale is the smallest of box width by image width, box height by image height, and 1. For
// 400 by 200 in 72 by 72 that is 0.18, not 0.36, giving 72 by 36; 50 by 20 already fits and is
// left as it is.
const FitCase kFitCases[] = {
    {{72, 72}, {400, 200}, {72, 36}},
    {{72, 72}, {200, 400}, {36, 72}},
    {{72, 72}, {50, 20}, {50, 20}},
    {{48, 32}, {300, 200}, {48, 32}}, // exactly the box's ratio: bounded by the height
    {{48, 32}, {300, 100}, {48, 16}},
    {{48, 32}, {600, 300}, {48, 24}},
    {{48, 32}, {300, 600}, {16, 32}},
    {{48, 32}, {30, 20}, {30, 20}},
    {{72, 72}, {0, 200}, {}}, // no width: no picture rather than sizes that
                              // are not numbers
    {{72, 72}, {200, 0}, {}},
    {{72, 72}, {0, 0}, {}},
    {{72, 72}, {kNaN, 100}, {}},
    {{0, 72}, {100, 100}, {}},
};

TEST(ImageFitting, FollowsTheTable) {
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 in %3x%4")
                         .arg(c.image.width())
                         .arg(c.image.height())
                         .arg(c.box.width())
                         .arg(c.box.height())
                         .toStdString());
        const QRectF rect = kit::text::fittedRect(c.image, c.box);
        // A default QSizeF is -1 by -1 and counts as empty, so the {} rows end here and expect a
        // null rectangle.
        if (c.fitted.isEmpty()) {
            EXPECT_TRUE(rect.isNull());
            continue;
        }
        EXPECT_EQ(rect.size(), c.fitted);
        // Centred and integral.
        EXPECT_EQ(rect.x(), std::floor((c.box.width() - c.fitted.width()) / 2));
        // Half the free room, rounded down: 50 by 20 in 72 by 72 sits at 11, 26.
        EXPECT_EQ(rect.y(), std::floor((c.box.height() - c.fitted.height()) / 2));
    }
}

TEST(ImageFitting, FillingScalesUpToo) {
    // The scales are 10 and 20 and the smaller one is used, so the picture stays inside the box at
    // 100 by 50, with the spare 50 split evenly above and below.
    EXPECT_EQ(kit::text::filledRect({10, 5}, {100, 100}), QRectF(0, 25, 100, 50));
    EXPECT_TRUE(kit::text::filledRect({0, 5}, {100, 100}).isNull());
}

TEST(TextImage, IsSizedAPointAPixelAndBoundsEmbeddedPixels) {
    QImage pixels(600, 300, QImage::Format_RGB32);
    pixels.setDotsPerMeterX(5906); // 150 dpi: not looked at
    pixels.setDotsPerMeterY(5906);
    EXPECT_EQ(kit::text::Image(pixels).size(), QSizeF(600, 300));

    kit::text::Image shown(pixels, QSizeF(72, 36)); // one inch wide
    // 72 points make an inch, so a limit of 300 pixels per inch leaves 300 of the 600 pixels
    // across.
    EXPECT_EQ(shown.pixelsAtMost(300).size(), QSize(300, 150));
    shown.setSize({360, 180});
    // 360 points are five inches and would allow 1500 pixels across, but the picture has only 600.
    EXPECT_EQ(shown.pixelsAtMost(300).size(), QSize(600, 300)); // never enlarged
    EXPECT_TRUE(kit::text::Image::blank({10, 10}).hasArea());
    EXPECT_TRUE(kit::text::Image::fromFile("/nonexistent.jpg").isNull());
}

TEST(TextImage, FromAFileDecodesNoMoreThanItsBoxNeeds) {
    QImage pixels(1200, 600, QImage::Format_RGB32);
    pixels.fill(Qt::green);
    const QString path = QDir::temp().filePath("wide.png");
    ASSERT_TRUE(pixels.save(path));
    const kit::text::Image whole = kit::text::Image::fromFile(path);
    EXPECT_EQ(whole.pixels().size(), QSize(1200, 600));
    // The 2:1 picture fits this box at 72 by 36 points, an inch by half an inch, which sets the
    // pixels decoded. The reported size must still be the file's own, or the caller would fit the
    // wrong dimensions.
    const kit::text::Image bounded = kit::text::Image::fromFile(path, QSizeF(72, 72));
    EXPECT_EQ(bounded.size(), QSizeF(1200, 600));        // its own size, for the caller's fitting
    EXPECT_EQ(bounded.pixels().size(), QSize(300, 150)); // one inch wide at 300 dpi
}

TEST(AttributedText, ReplacesKeepingTheRunsAround) {
    Attributes bold;
    bold.font = QFont("DejaVu Sans", 9, QFont::Bold);
    AttributedString text("one", bold);
    // Text appended without attributes forms a run of its own, with no font.
    text.append("\ftwo");
    // Takes out the form feed at index 3. The bold run then covers 0 to 2 and the plain one starts
    // at 3; their attributes differ, so they stay two runs.
    text.replaceCharacters(3, 1, QString());
    EXPECT_EQ(text.string(), "onetwo");
    ASSERT_EQ(text.runs().size(), 2);
    EXPECT_TRUE(text.attributesAt(0).font);
    EXPECT_FALSE(text.attributesAt(3).font);
    // A length of 0 inserts without removing anything.
    text.replaceCharacters(3, 0, "-");
    EXPECT_EQ(text.string(), "one-two");
    EXPECT_TRUE(text.attributesAt(3).font); // inserted text takes the character before
    EXPECT_EQ(AttributedString::withAttachment(kit::text::Image::blank({1, 1})).length(), 1);
}

TEST(ReportFormatters, WriteDatesAndPaddedNumbers) {
    // The month name and the order of the date parts follow the locale, so it is fixed before the
    // texts are compared.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime day(QDate(2026, 12, 19), QTime(10, 0));
    EXPECT_EQ(kit::text::DateFormatter().stringForObjectValue(day), "Dec 19, 2026");
    EXPECT_EQ(kit::text::DateFormatter::withFormat("yyyy").stringForObjectValue(day), "2026");
    EXPECT_EQ(kit::text::DateFormatter().stringForObjectValue(QVariant()), "");
    // The width is a minimum: 42 gets four spaces in front, while seven digits pass whole. A null
    // value gives empty text, not six spaces.
    const kit::text::PaddedIntegerFormatter padded(6, u' ');
    EXPECT_EQ(padded.stringForObjectValue(42), "    42");
    EXPECT_EQ(padded.stringForObjectValue(1234567), "1234567");
    EXPECT_EQ(padded.stringForObjectValue(QVariant()), "");
}

// A value no 64-bit integer holds is never rounded into one: it shows as out of range.
TEST(ReportFormatters, PaddedNumbersBeyondRangeShowAsOutOfRange) {
    const kit::text::PaddedIntegerFormatter padded(6, u' ');
    // Signed 64-bit integers end at 9223372036854775807, so the third row, 2 to the power 63, is
    // one too many. Doubles just inside the range lie 1024 apart, which makes -9223372036854774784
    // an exact value that fits. NaN is no number at all and shows as nothing.
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {1e308, "######"},
        {-1e308, "######"},
        {9223372036854775808.0, "######"},
        {std::numeric_limits<double>::infinity(), "######"},
        {-9223372036854774784.0, "-9223372036854774784"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(padded.stringForObjectValue(c.value), QString::fromLatin1(c.shown));
    }
    // Even a field one character wide shows three hashes, and the fill character plays no part.
    EXPECT_EQ(kit::text::PaddedIntegerFormatter(1, u'0').stringForObjectValue(1e19), "###");
}

} // namespace
