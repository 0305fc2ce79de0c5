/*
 * Checks how LayoutManager divides text into containers, one for each page: where full pages and
 * form feeds break it, which sizes it refuses, and how tall pictures and table rows fall. The last
 * argument of layOut is a band of the container kept free, so the room for content is the height
 * less 10. containerBand gives positions in the one continuous document, so its first value tells
 * where a page begins there.
 */
#include "kit/text/Document.h"
#include "kit/text/LayoutManager.h"

#include <gtest/gtest.h>

#include <QTextDocument>

#include <cmath>

namespace {

using namespace kit::text;

Attributes plain() {
    Attributes attributes;
    QFont font("DejaVu Sans");
    font.setPointSizeF(10);
    attributes.font = font;
    return attributes;
}

// Measured with the attributes the tests lay out, so the expected heights hold whatever metrics
// the font has.
double lineHeight() {
    return boundingSize(AttributedString("x", plain()), 200).height();
}

// `lines` paragraphs, "line 1" ... , each ended by a line feed except the last.
QString lines(int count, int first = 1) {
    QStringList text;
    for (int i = 0; i < count; ++i)
        text << QStringLiteral("line %1").arg(first + i);
    return text.join(u'\n');
}

// A container that holds exactly three lines above its free band.
QSizeF threeLines() {
    return QSizeF(200, std::ceil(3 * lineHeight()) + 0.001 + 10);
}

struct PageCase {
    const char* name;
    QString text;
    int containers;
};

TEST(Pagination, FormFeedsAndFullPages) {
    // A form feed at the very start, or a second one in a row, leaves no empty page behind. One
    // that comes just after a full page does not break twice, and empty text still gets one
    // container.
    const PageCase cases[] = {
        {"three full pages", lines(9), 3},
        {"a form feed at the top of a page of its own", lines(3) + "\n\f" + lines(3, 4), 2},
        {"a form feed after text on the page", lines(1) + "\n\f" + lines(1, 2), 2},
        {"a form feed inside a paragraph", "one\ftwo", 2},
        {"two form feeds in a row", lines(3) + "\n\f\f" + lines(3, 4), 2},
        {"a form feed before anything", "\f" + lines(2), 1},
        {"empty text", "", 1},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutManager manager;
        ASSERT_TRUE(manager.layOut(AttributedString(c.text, plain()), threeLines(), 10));
        EXPECT_EQ(manager.containerCount(), c.containers);
    }
}

TEST(Pagination, APageAfterAFormFeedStartsAtTheTextThatFollows) {
    LayoutManager manager;
    ASSERT_TRUE(manager.layOut(AttributedString("one\n\ftwo", plain()), threeLines(), 10));
    ASSERT_EQ(manager.containerCount(), 2);
    // Page one holds a single line, so page two begins one line down the document, not a full page
    // down.
    EXPECT_NEAR(manager.containerBand(1).first, lineHeight(), 0.5);
    EXPECT_EQ(manager.document()->toPlainText(), "one\ntwo");
}

TEST(Pagination, PaperWithoutRoomIsRefusedAndTallContentEnds) {
    LayoutManager manager;
    // A height of 10 less the free 10 leaves no room at all.
    EXPECT_FALSE(manager.layOut(AttributedString("text", plain()), QSizeF(200, 10), 10));
    EXPECT_EQ(manager.containerCount(), 0);
    EXPECT_FALSE(manager.layOut(AttributedString("text", plain()), QSizeF(0, 100), 10));

    // A picture four times taller than a page's room is cut over pages, and the layout ends.
    QImage pixels(10, 10, QImage::Format_RGB32);
    ASSERT_TRUE(manager.layOut(AttributedString::withAttachment(Image(pixels, QSizeF(20, 160))),
                               QSizeF(200, 50), 10));
    // Each page has 50 - 10 = 40 of room, and 160 / 40 = 4.
    EXPECT_EQ(manager.containerCount(), 4);
}

TEST(Pagination, TableRowsAreNeverSplit) {
    auto table = std::make_shared<TextTable>(2);
    AttributedString text;
    QImage pixels(10, 10, QImage::Format_RGB32);
    for (int row = 0; row < 5; ++row) {
        auto picture = std::make_shared<TableBlock>(table, row, 1, 0, 1);
        picture->height = TextBlock::Dimension{30, TextBlock::Unit::Absolute};
        auto pictureStyle = std::make_shared<ParagraphStyle>();
        pictureStyle->textBlocks = {picture};
        Attributes inPicture;
        inPicture.paragraphStyle = pictureStyle;
        AttributedString cell = AttributedString::withAttachment(Image(pixels, QSizeF(20, 20)));
        // Added before the attributes, so that the line feed ending the paragraph belongs to the
        // table cell too.
        cell.append("\n");
        cell.addAttributes(inPicture);
        text.append(cell);
        auto words = std::make_shared<TableBlock>(table, row, 1, 1, 1);
        auto wordsStyle = std::make_shared<ParagraphStyle>();
        wordsStyle->textBlocks = {words};
        Attributes inWords = plain();
        inWords.paragraphStyle = wordsStyle;
        text.append(QStringLiteral("row %1\rsecond line\n").arg(row), inWords);
    }
    LayoutManager manager;
    ASSERT_TRUE(manager.layOut(text, QSizeF(300, 75), 10)); // room for two rows of 30
    // The room is 65: two rows take 60, and a third would be cut, so the five rows go 2, 2 and 1.
    ASSERT_EQ(manager.containerCount(), 3);
    // Pages begin at 0, 60 and 120, on row edges, not at multiples of 65.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(manager.containerBand(i).first, 60.0 * i, 0.5) << "page " << i + 1;
}

} // namespace
