#include "PdfText.h"

#include "kit/text/Document.h"
#include "kit/text/LayoutManager.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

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

// `rows` rows of a picture 30 points high beside two lines of text.
AttributedString pictureRows(int rows) {
    auto table = std::make_shared<TextTable>(2);
    AttributedString text;
    QImage pixels(10, 10, QImage::Format_RGB32);
    for (int row = 0; row < rows; ++row) {
        auto picture = std::make_shared<TableBlock>(table, row, 1, 0, 1);
        picture->height = TextBlock::Dimension{30, TextBlock::Unit::Absolute};
        auto pictureStyle = std::make_shared<ParagraphStyle>();
        pictureStyle->textBlocks = {picture};
        Attributes inPicture;
        inPicture.paragraphStyle = pictureStyle;
        AttributedString cell = AttributedString::withAttachment(Image(pixels, QSizeF(20, 20)));
        cell.append("\n");
        cell.addAttributes(inPicture);
        text.append(cell);
        auto words = std::make_shared<TableBlock>(table, row, 1, 1, 1);
        words->padding.setAll(2);
        auto wordsStyle = std::make_shared<ParagraphStyle>();
        wordsStyle->textBlocks = {words};
        Attributes inWords = plain();
        inWords.paragraphStyle = wordsStyle;
        text.append(QStringLiteral("row %1\rsecond line\n").arg(row), inWords);
    }
    return text;
}

TEST(Pagination, ATableThatFillsThePageExactlyKeepsItsLastRowThere) {
    LayoutManager manager;
    ASSERT_TRUE(manager.layOut(pictureRows(20), QSizeF(300, 610), 10)); // room for twenty rows of 30
    EXPECT_EQ(manager.containerCount(), 1);
}

TEST(Pagination, TableRowsAreNeverSplit) {
    const AttributedString text = pictureRows(5);
    LayoutManager manager;
    ASSERT_TRUE(manager.layOut(text, QSizeF(300, 75), 10)); // room for two rows of 30
    ASSERT_EQ(manager.containerCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(manager.containerBand(i).first, 60.0 * i, 0.5) << "page " << i + 1;
}

// Each container drawn on a page of its own, in a PDF read back as text.
QStringList printedPages(const LayoutManager& manager) {
    const QString path = testing_support::currentHome().tempFolder() + "/pages.pdf";
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(manager.containerSize() + QSizeF(72, 72), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < manager.containerCount(); ++i) {
        if (i > 0) writer.newPage();
        painter.save();
        // The margin above the container is where a line of the page before would show.
        painter.translate(36, 36);
        painter.setClipRect(QRectF(QPointF(0, 0), manager.containerSize()));
        manager.drawContainer(painter, i);
        painter.restore();
    }
    painter.end();
    return pdf_text::pages(path);
}

// The words "w1" ... "wN" as one paragraph that wraps over many lines.
QString words(int count) {
    QStringList text;
    for (int i = 1; i <= count; ++i)
        text << QStringLiteral("w%1").arg(i);
    return text.join(u' ');
}

// Every word of `count` printed exactly once over the pages, in order.
void expectEveryWordOnce(const QStringList& pages, int count) {
    QStringList printed;
    for (const QString& page : pages)
        printed << page.simplified().split(u' ', Qt::SkipEmptyParts);
    QStringList expected;
    for (int i = 1; i <= count; ++i)
        expected << QStringLiteral("w%1").arg(i);
    EXPECT_EQ(printed.join(u' ').toStdString(), expected.join(u' ').toStdString());
}

TEST(Pagination, AWrappedParagraphOverPagesPrintsEachLineOnOnePage) {
    LayoutManager manager;
    ASSERT_TRUE(manager.layOut(AttributedString(words(120), plain()), threeLines(), 10));
    ASSERT_GE(manager.containerCount(), 3);
    expectEveryWordOnce(printedPages(manager), 120);
}

TEST(Pagination, ARowTallerThanAPageBreaksBetweenItsLines) {
    auto table = std::make_shared<TextTable>(2);
    table->layoutAlgorithm = TextTable::Layout::Fixed;
    AttributedString text;
    const auto cell = [&](const QString& content, int column) {
        auto block = std::make_shared<TableBlock>(table, 0, 1, column, 1);
        auto style = std::make_shared<ParagraphStyle>();
        style->textBlocks = {block};
        Attributes attributes = plain();
        attributes.paragraphStyle = style;
        text.append(content + "\n", attributes);
    };
    cell(QStringLiteral("note"), 0);
    cell(words(150), 1);
    LayoutManager manager;
    ASSERT_TRUE(manager.layOut(text, threeLines(), 10));
    ASSERT_GE(manager.containerCount(), 3);
    const QStringList pages = printedPages(manager);
    ASSERT_FALSE(pages.isEmpty());
    QStringList rest = pages;
    rest.first().remove(QStringLiteral("note"));
    expectEveryWordOnce(rest, 150);
    // Each page starts at the top of a line: the band of every page is a whole number of lines.
    for (int i = 0; i + 1 < manager.containerCount(); ++i) {
        const auto [top, bottom] = manager.containerBand(i);
        const double lines = (bottom - top) / lineHeight();
        EXPECT_NEAR(lines, std::round(lines), 0.05) << "page " << i + 1;
    }
}

} // namespace

// A table far longer than any page, with bordered rows of one and two lines, laid out in pieces:
// its pages start at the rows' tops in the one table, and each word prints once.
TEST(Pagination, ALongTablePrintsAsOneTable) {
    auto table = std::make_shared<TextTable>(2);
    table->layoutAlgorithm = TextTable::Layout::Fixed;
    table->collapsesBorders = true;
    AttributedString text;
    int words = 0;
    const int rows = 700;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 2; ++column) {
            auto block = std::make_shared<TableBlock>(table, row, 1, column, 1);
            block->border.setAll(1);
            block->borderColor = Qt::black;
            block->padding.setAll(2);
            auto style = std::make_shared<ParagraphStyle>();
            style->textBlocks = {block};
            Attributes attributes = plain();
            attributes.paragraphStyle = style;
            QString content;
            if (column == 0) {
                content = QStringLiteral("w%1").arg(++words);
                if (row % 3 == 0) content += QStringLiteral("\rw%1").arg(++words);
            }
            text.append(content + "\n", attributes);
        }
    LayoutManager manager;
    ASSERT_TRUE(manager.layOut(text, QSizeF(200, 150), 10));

    const auto whole = makeDocument(text, 200);
    QTextTable* one = nullptr;
    for (auto it = whole->rootFrame()->begin(); !it.atEnd() && !one; ++it)
        one = qobject_cast<QTextTable*>(it.currentFrame());
    ASSERT_NE(one, nullptr);
    std::vector<double> tops;
    for (int row = 0; row < rows; ++row) {
        const QTextTableCell cell = one->cellAt(row, 0);
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        tops.push_back(whole->documentLayout()->blockBoundingRect(cell.firstCursorPosition().block()).top() -
                       (format.topPadding() + format.topBorder()) * 72.0 / QFontMetricsF(QFont()).fontDpi());
    }
    ASSERT_GT(manager.containerCount(), 100);
    for (int page = 1; page < manager.containerCount(); ++page) {
        const double start = manager.containerBand(page).first;
        const auto row = std::lower_bound(tops.begin(), tops.end(), start - 0.01);
        ASSERT_NE(row, tops.end()) << "page " << page + 1;
        EXPECT_NEAR(*row, start, 0.01) << "page " << page + 1;
        // Each page is as full as the rows allow: the row after its last would not have fit.
        const double next = manager.containerBand(page - 1).first;
        EXPECT_GT(*row - next + (row + 1 != tops.end() ? *(row + 1) - *row : 0), 140 + 0.01)
            << "page " << page;
    }
    expectEveryWordOnce(printedPages(manager), words);
}
