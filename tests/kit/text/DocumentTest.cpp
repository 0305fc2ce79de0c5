/*
 * Checks how attributed text with tables, pictures and paragraph styles becomes a QTextDocument
 * laid out in points. Each test builds the text paragraph by paragraph, places table cells by
 * giving paragraphs a style from cellStyle(), calls makeDocument() with a width, and then reads
 * the result back through Qt's own table, layout and resource classes. Sizes are compared in
 * points; where Qt holds column widths in pixels, the tests convert them first.
 */
#include "kit/text/Document.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

// Declared by hand because Qt's public headers do not offer it; the signature has to match the one
// QtGui exports. The tests use it to turn column widths into points: at 96 dpi the factor is 72 /
// 96 = 0.75.
Q_GUI_EXPORT int qt_defaultDpiX();

namespace {

using namespace kit::text;

// Makes the paragraph style that puts text into one table cell. Each call creates a new block, and
// paragraphs belong to the same cell when they share a block, so a cell of several paragraphs
// needs one call whose result is reused.
std::shared_ptr<const ParagraphStyle> cellStyle(const std::shared_ptr<TextTable>& table, int row, int rowSpan,
                                                int column, int columnSpan, std::optional<double> width = {},
                                                VerticalAlignment vertical = VerticalAlignment::Top) {
    auto block = std::make_shared<TableBlock>(table, row, rowSpan, column, columnSpan);
    // The width tests count on this padding: a cell declared 50 wide makes a column of 52.
    block->padding = {0, 2, 2, 2};
    // Without a width the block declares none, and its column is left to the table's layout.
    if (width) block->width = TextBlock::Dimension{*width, TextBlock::Unit::Absolute};
    block->verticalAlignment = vertical;
    auto style = std::make_shared<ParagraphStyle>();
    style->textBlocks = {block};
    return style;
}

// Leaves the font unset; tests that measure text add one themselves.
Attributes in(const std::shared_ptr<const ParagraphStyle>& style) {
    Attributes attributes;
    attributes.paragraphStyle = style;
    return attributes;
}

// Takes the text between the first and last cursor positions of the cell. Qt returns paragraph
// ends in a selection as U+2029 and line breaks as U+2028, so the expected strings have to use
// those characters instead of "\n".
QString cellText(QTextTable* table, int row, int column) {
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// Looks only at frames directly under the root, so a nested table is not found. Gives null when
// there is none, which is why callers assert the result before using it.
QTextTable* firstTable(QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) return table;
    return nullptr;
}

TEST(TextDocument, ParagraphsOfOneBlockMakeOneCellAndCarriageReturnsBreakLines) {
    auto table = std::make_shared<TextTable>(2);
    const auto first = cellStyle(table, 0, 1, 0, 1);
    const auto second = cellStyle(table, 0, 1, 1, 1);
    AttributedString text("Heading\n");
    text.append("a\n", in(first));
    // The same style object as for "a", so this is a second paragraph of that cell and not a new
    // cell.
    text.append("b\n", in(first));
    text.append("x\ry\n", in(second));
    text.append("after");
    const auto document = makeDocument(text, 300);
    QTextTable* made = firstTable(*document);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->rows(), 1);
    EXPECT_EQ(made->columns(), 2);
    EXPECT_EQ(cellText(made, 0, 0), QString("a") + QChar::ParagraphSeparator + "b");
    EXPECT_EQ(cellText(made, 0, 1), QString("x") + QChar::LineSeparator + "y");
    EXPECT_EQ(document->begin().text(), "Heading");
    EXPECT_EQ(document->lastBlock().text(), "after");
}

TEST(TextDocument, OverlappingCellsAreClippedToTheFreeRowsAndLoseNoText) {
    auto table = std::make_shared<TextTable>(2);
    AttributedString text;
    text.append("taken\n", in(cellStyle(table, 1, 1, 0, 1)));
    text.append("spans\n", in(cellStyle(table, 0, 3, 0, 1))); // would run into row 1
    text.append("late\n", in(cellStyle(table, 1, 1, 0, 1)));  // starts in a taken slot
    text.append("right\n", in(cellStyle(table, 0, 1, 1, 1)));
    const auto document = makeDocument(text, 300);
    QTextTable* made = firstTable(*document);
    ASSERT_TRUE(made);
    // The clipped cell still counts with its declared span: it starts in row 0 and covers three
    // rows, so row 2 exists although no cell fills it.
    EXPECT_EQ(made->rows(), 3);
    EXPECT_EQ(made->cellAt(0, 0).rowSpan(), 1);
    EXPECT_EQ(cellText(made, 0, 0), "spans");
    // Slot (1, 0) went to the first cell that claimed it; the text of the later one is added there
    // as a further paragraph.
    EXPECT_EQ(cellText(made, 1, 0), QString("taken") + QChar::ParagraphSeparator + "late");
    EXPECT_EQ(cellText(made, 0, 1), "right");
}

TEST(TextDocument, MergedCellsKeepTheirSpansOnceFilledAndLaidOut) {
    auto table = std::make_shared<TextTable>(3);
    table->layoutAlgorithm = TextTable::Layout::Fixed;
    AttributedString text;
    text.append("tall\n", in(cellStyle(table, 0, 2, 0, 1)));
    text.append("wide\n", in(cellStyle(table, 0, 1, 1, 2)));
    text.append("a\n", in(cellStyle(table, 1, 1, 1, 1)));
    text.append("b\n", in(cellStyle(table, 1, 1, 2, 1)));
    text.append("across\n", in(cellStyle(table, 2, 1, 0, 3)));
    const auto document = makeDocument(text, 300);
    QTextTable* made = firstTable(*document);
    ASSERT_TRUE(made);
    struct Span {
        int row, column, rowSpan, columnSpan;
        const char* text;
    };
    // Most of these positions are not the cell's first slot: (1, 0) is the lower half of "tall"
    // and (0, 2) the right half of "wide". Qt gives the merged cell for any slot it covers, so a
    // lost merge would show up as an empty cell with a span of 1.
    for (const Span& s : {Span{1, 0, 2, 1, "tall"}, Span{0, 2, 1, 2, "wide"}, Span{1, 2, 1, 1, "b"},
                          Span{2, 1, 1, 3, "across"}}) {
        SCOPED_TRACE(s.text);
        const QTextTableCell cell = made->cellAt(s.row, s.column);
        EXPECT_EQ(cell.rowSpan(), s.rowSpan);
        EXPECT_EQ(cell.columnSpan(), s.columnSpan);
        EXPECT_EQ(cellText(made, s.row, s.column), s.text);
    }
    // Laid out, the wide cell takes both columns right of the tall one.
    const QRectF wide =
        document->documentLayout()->blockBoundingRect(made->cellAt(0, 1).firstCursorPosition().block());
    const QRectF b =
        document->documentLayout()->blockBoundingRect(made->cellAt(1, 2).firstCursorPosition().block());
    // From the left edge of "wide" to the right edge of "b" is the width of both columns; 5 points
    // are left for the space around the text.
    EXPECT_GT(wide.width(), b.right() - wide.left() - 5);
}

// A picture beside three rows and the rows below spanning its column as well.
TEST(TextDocument, CellsThatSpanStayMergedOnceFilled) {
    auto table = std::make_shared<TextTable>(3);
    table->layoutAlgorithm = TextTable::Layout::Fixed;
    AttributedString text;
    Attributes label = in(cellStyle(table, 0, 1, 0, 1, 40));
    label.font = QFont("DejaVu Sans", 8);
    text.append("Street:\n", label);
    text.append("Defensa\n", in(cellStyle(table, 0, 1, 1, 1)));
    text.append("photo\n", in(cellStyle(table, 0, 3, 2, 1, 60)));
    for (int row = 1; row < 5; ++row) {
        text.append("label\n", in(cellStyle(table, row, 1, 0, 1)));
        // The picture takes column 2 in rows 0 to 2, so the values in rows 1 and 2 have one
        // column; from row 3 on they span two.
        text.append(QStringLiteral("a value long enough to need the two columns %1\n").arg(row),
                    in(cellStyle(table, row, 1, 1, row < 3 ? 1 : 2)));
    }
    const auto document = makeDocument(text, 400);
    QTextTable* made = firstTable(*document);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->cellAt(0, 2).rowSpan(), 3);
    EXPECT_EQ(made->cellAt(3, 1).columnSpan(), 2);
    EXPECT_EQ(made->cellAt(4, 1).columnSpan(), 2);
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const QRectF spanning = layout->blockBoundingRect(made->cellAt(3, 1).firstCursorPosition().block());
    const QRectF beside = layout->blockBoundingRect(made->cellAt(1, 1).firstCursorPosition().block());
    // The picture's column is 60 wide plus 2 of padding, so a cell that really spans it gains more
    // than 50.
    EXPECT_GT(spanning.width(), beside.width() + 50);
    EXPECT_EQ(cellText(made, 0, 2), "photo");
}

TEST(TextDocument, ColumnWidthsComeFromTheFirstSingleColumnCellThatDeclaresOne) {
    auto table = std::make_shared<TextTable>(3);
    table->layoutAlgorithm = TextTable::Layout::Fixed;
    AttributedString text;
    text.append("wide\n", in(cellStyle(table, 0, 1, 0, 2, 200)));  // spans: not counted
    text.append("price\n", in(cellStyle(table, 0, 1, 2, 1, 50)));  // 50 + 2 right padding
    text.append("photo\n", in(cellStyle(table, 1, 1, 0, 1, 72)));  // 72 + 2
    text.append("photo\n", in(cellStyle(table, 2, 1, 0, 1, 100))); // later: ignored
    text.append("middle\n", in(cellStyle(table, 1, 1, 1, 1)));
    const auto document = makeDocument(text, 300);
    QTextTable* made = firstTable(*document);
    ASSERT_TRUE(made);
    // Qt keeps these in the layout's pixels, so each is scaled to points below before it is
    // compared.
    const QList<QTextLength> widths = made->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    // Laid out, the columns are as wide as declared, in points.
    const double points = 72.0 / qt_defaultDpiX();
    EXPECT_NEAR(widths[0].rawValue() * points, 74, 0.01);
    // That is 174 points: the middle column declares no width and gets what the other two leave.
    EXPECT_NEAR(widths[1].rawValue() * points, 300 - 74 - 52, 0.01); // the rest, fixed layout
    EXPECT_NEAR(widths[2].rawValue() * points, 52, 0.01);
}

// How a cell's text came out: its size and where its lines begin.
struct SetCell {
    double size = 0;
    QStringList lines;
};

// Reads only the first paragraph of the cell, and its size from the first run of text. The lines
// exist only in a document that has been laid out. Trimming removes the space at which a line was
// broken.
SetCell setCell(QTextTable* table, int row, int column) {
    const QTextBlock block = table->cellAt(row, column).firstCursorPosition().block();
    SetCell set;
    set.size = block.begin().fragment().charFormat().font().pointSizeF();
    for (int i = 0; i < block.layout()->lineCount(); ++i) {
        const QTextLine line = block.layout()->lineAt(i);
        set.lines << block.text().mid(line.textStart(), line.textLength()).trimmed();
    }
    return set;
}

// A cell's text too wide for its column is set smaller, in steps down to 6 points, and only then
// wraps, between words and at the largest size at which every word fits; a word is never broken.
TEST(TextDocument, TextTooWideForItsCellIsSetSmallerBeforeItWrapsBetweenWords) {
    // With smaller set, the size has to lie from 6 up to but not including 8 points; otherwise it
    // has to stay at 8. A line count of 0 means more than one line, for text whose exact number of
    // lines does not matter.
    struct Case {
        const char* text;
        double width;
        bool smaller;
        int lines;
    };
    const Case cases[] = {
        {"$9.99", 40, false, 1},
        {"$12,139.50", 40, true, 1},
        {"$1,234,567.89", 50, true, 1},
        {"Mar 14, 2026", 50, true, 1},
        {"Mar 14, 2026", 40, false, 2}, // too wide even at 6 points: between its words
        {"Nacionality:", 40, true, 1},
        {"A long note that no size down to six points puts on one line of the cell", 60, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto table = std::make_shared<TextTable>(2);
        table->layoutAlgorithm = TextTable::Layout::Fixed;
        Attributes attributes = in(cellStyle(table, 0, 1, 0, 1, c.width));
        attributes.font = QFont("DejaVu Sans", 8, QFont::Bold);
        AttributedString text(QString::fromLatin1(c.text) + "\n", attributes);
        text.append("rest\n", in(cellStyle(table, 0, 1, 1, 1)));
        const auto document = makeDocument(text, 300);
        QTextTable* made = firstTable(*document);
        ASSERT_TRUE(made);
        // The size and the lines have to be read together, as a text may shrink or wrap but in
        // these rows never does both.
        const SetCell set = setCell(made, 0, 0);
        if (c.smaller) {
            EXPECT_LT(set.size, 8);
            EXPECT_GE(set.size, 6);
        } else {
            EXPECT_EQ(set.size, 8);
        }
        if (c.lines > 0) {
            EXPECT_EQ(set.lines.size(), c.lines);
        } else {
            EXPECT_GT(set.lines.size(), 1);
        }
        // Every line is made of whole words of the text.
        EXPECT_EQ(set.lines.join(u' '), QString::fromLatin1(c.text));
        // A break inside a word already fails the comparison above, since joining the lines puts a
        // space there. Going through the words as well names the one that was broken.
        const QStringList words = QString::fromLatin1(c.text).split(u' ');
        for (const QString& line : set.lines)
            for (const QString& word : line.split(u' '))
                EXPECT_TRUE(words.contains(word)) << word.toStdString();
    }
}

// Columns without a width of their own take from a declared column wider than its content what
// their figures need, and only then; declared widths that leave enough stand.
TEST(TextDocument, DeclaredColumnsYieldWhatTheOthersFiguresNeed) {
    // The declared column takes 152 of the 300 points, which leaves 148 for three columns, about
    // 49 each. The short figure fits into that and the long one does not, so only the second round
    // makes the declared column give way.
    for (const char* figure : {"$1.00", "$1,493,827.15"}) {
        SCOPED_TRACE(figure);
        auto table = std::make_shared<TextTable>(4);
        table->layoutAlgorithm = TextTable::Layout::Fixed;
        // The switch under test: it lets a declared width shrink in favour of the columns that
        // have none.
        table->declaredWidthsYield = true;
        Attributes attributes;
        attributes.font = QFont("DejaVu Sans", 8, QFont::Bold);
        AttributedString text;
        // Copies the shared attributes for each cell, so that one cell's paragraph style does not
        // replace another's.
        const auto cell = [&](const QString& content, int column, std::optional<double> width) {
            Attributes a = attributes;
            a.paragraphStyle = cellStyle(table, 0, 1, column, 1, width);
            text.append(content + "\n", a);
        };
        cell("Ana Paz", 0, 150); // a buyer's column wider than its names
        for (int column = 1; column < 4; ++column)
            cell(QString::fromLatin1(figure), column, std::nullopt);
        const auto document = makeDocument(text, 300);
        QTextTable* made = firstTable(*document);
        ASSERT_TRUE(made);
        const double points = 72.0 / qt_defaultDpiX();
        const double declared = made->format().columnWidthConstraints()[0].rawValue() * points;
        if (QString::fromLatin1(figure) == u"$1.00") {
            // The declared 150 and 2 of padding, untouched.
            EXPECT_NEAR(declared, 152, 0.01);
        } else {
            // It gives up some of its width but not all: its own text still needs room.
            EXPECT_LT(declared, 150);
            EXPECT_GT(declared, 40);
        }
        for (int column = 1; column < 4; ++column) {
            const SetCell set = setCell(made, 0, column);
            // The room has to come from the declared column, so the figures stay at 8 points and
            // on one line instead of being set smaller.
            EXPECT_EQ(set.size, 8) << column;
            EXPECT_EQ(set.lines, QStringList{QString::fromLatin1(figure)});
        }
    }
}

TEST(TextDocument, AFixedTableIsAsWideAsTheTextAndEmptyCellsKeepTheirFont) {
    // The first column takes 52 points and the other ten share the rest: 71.8, 47.1 and 24.9 each
    // for these widths. None of them is whole, so rounding every column would make the table miss
    // the text width by more than the 0.01 allowed.
    for (double width : {770.0, 523.0, 301.0}) {
        SCOPED_TRACE(width);
        auto table = std::make_shared<TextTable>(11);
        table->layoutAlgorithm = TextTable::Layout::Fixed;
        AttributedString text;
        Attributes small = in(cellStyle(table, 0, 1, 0, 1, 50));
        small.font = QFont("DejaVu Sans");
        small.font->setPointSizeF(6);
        // The paragraph is only its line end, so the small font has to be taken from that
        // character.
        text.append("\n", small); // empty
        // These cells are in row 1, which leaves the empty cell as the only one given for row 0;
        // nothing else may make that row taller.
        for (int column = 1; column < 11; ++column)
            text.append("x\n", in(cellStyle(table, 1, 1, column, 1)));
        const auto document = makeDocument(text, width);
        QTextTable* made = firstTable(*document);
        ASSERT_TRUE(made);
        EXPECT_NEAR(document->documentLayout()->frameBoundingRect(made).width(), width, 0.01);
        // The empty row is as tall as a 6-point line and its paddings, not a 12-point one.
        const QRectF empty =
            document->documentLayout()->blockBoundingRect(made->cellAt(0, 0).firstCursorPosition().block());
        EXPECT_LT(empty.height(), 10);
    }
}

TEST(TextDocument, VerticalAlignmentsOfCells) {
    struct Case {
        VerticalAlignment given;
        QTextCharFormat::VerticalAlignment made;
    };
    const Case cases[] = {{VerticalAlignment::Top, QTextCharFormat::AlignTop},
                          {VerticalAlignment::Middle, QTextCharFormat::AlignMiddle},
                          {VerticalAlignment::Bottom, QTextCharFormat::AlignBottom},
                          {VerticalAlignment::Baseline, QTextCharFormat::AlignTop}};
    // Baseline is expected to come out as top; the other three keep their meaning.
    for (const Case& c : cases) {
        auto table = std::make_shared<TextTable>(1);
        const auto document =
            makeDocument(AttributedString("cell\n", in(cellStyle(table, 0, 1, 0, 1, {}, c.given))), 100);
        QTextTable* made = firstTable(*document);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->cellAt(0, 0).format().verticalAlignment(), c.made);
    }
}

TEST(TextDocument, PicturesKeepTheirPointSizeWithBoundedPixels) {
    QImage pixels(2000, 1000, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    AttributedString text = AttributedString::withAttachment(Image(pixels, QSizeF(72, 36)));
    text.append(AttributedString::withAttachment(Image::blank({10, 10})));
    const auto document = makeDocument(text, 300);
    QTextCursor cursor(document.get());
    // A cursor reports the format of the character before it. Each picture is a single character,
    // so position 1 reads the first picture and position 2 the second.
    cursor.setPosition(1);
    const QTextImageFormat format = cursor.charFormat().toImageFormat();
    ASSERT_TRUE(format.isValid());
    EXPECT_EQ(format.width(), 72);
    EXPECT_EQ(format.height(), 36);
    const QImage embedded =
        document->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
    // The picture is shown 72 points wide, which is one inch, so 2000 pixels are reduced to 300 to
    // the inch. The height follows in proportion, from 1000 to 150, while the size in points above
    // stays as given.
    EXPECT_EQ(embedded.size(), QSize(300, 150));
    cursor.setPosition(2);
    const QImage blank =
        document->resource(QTextDocument::ImageResource, QUrl(cursor.charFormat().toImageFormat().name()))
            .value<QImage>();
    // A resource that cannot be found gives a null image here, so the blank picture has to be
    // stored like any other, with transparent pixels.
    EXPECT_FALSE(blank.isNull()); // not Qt's broken-file icon
    EXPECT_EQ(blank.pixelColor(0, 0).alpha(), 0);
}

TEST(TextDocument, LaysOutInPointsWithoutMargin) {
    Attributes ten;
    ten.font = QFont("DejaVu Sans");
    ten.font->setPointSizeF(10);
    const auto document = makeDocument(AttributedString("x", ten), 100);
    EXPECT_EQ(document->documentMargin(), 0);
    // At 72 dpi one unit of the layout is one point, so the widths passed to makeDocument() and
    // the sizes read back need no conversion.
    EXPECT_EQ(document->documentLayout()->paintDevice()->logicalDpiY(), 72);
    // One line of a 10-point font is about 12 points high at 72 dpi, not 16 pixels of a 96-dpi screen.
    EXPECT_NEAR(document->size().height(), 11.6, 1.0);
}

} // namespace

namespace {

TEST(TextDocument, AnEmptyParagraphBeforeATableKeepsItsLine) {
    auto table = std::make_shared<TextTable>(1);
    // The first line end closes "Date" and the second makes an empty paragraph, which has to
    // survive when the table is inserted after it.
    AttributedString text("Date\n\n");
    text.append("cell\n", in(cellStyle(table, 0, 1, 0, 1)));
    const auto document = makeDocument(text, 200);
    // Measured from the "Date" paragraph, so the check does not depend on the height of the
    // default font.
    const double line = document->documentLayout()->blockBoundingRect(document->begin()).height();
    QTextTable* made = firstTable(*document);
    ASSERT_TRUE(made);
    // Two lines above it (the cell's own top padding of 2 comes on top).
    EXPECT_NEAR(document->documentLayout()->frameBoundingRect(made).top(), 2 * line, 2.01);
    // The tolerance above also lets the table start up to 2 points too high; this lower bound
    // rules that out, as the top may not lie above two full lines.
    EXPECT_GE(document->documentLayout()->frameBoundingRect(made).top(), 2 * line - 0.01);
}

} // namespace

namespace {

TEST(TextDocument, TabStopsAndLineBreakingFollowTheParagraphStyle) {
    auto style = std::make_shared<ParagraphStyle>();
    style->tabStops = QList<TabStop>{{Alignment::Left, 100}};
    Attributes tabbed = in(style);
    tabbed.font = QFont("DejaVu Sans");
    tabbed.font->setPointSizeF(10);
    // A style of its own for the long paragraph, so that clipping does not apply to the paragraphs
    // with tabs.
    auto clipped = std::make_shared<ParagraphStyle>();
    clipped->lineBreakMode = LineBreakMode::Clipping;
    Attributes oneLine = in(clipped);
    oneLine.font = tabbed.font;
    AttributedString text("a\tb\n", tabbed);
    // 200 characters at 10 points are far wider than the 200 points of the document, so the
    // paragraph would wrap if the mode were ignored.
    text.append(QString("word ").repeated(40) + "\n", oneLine);
    Attributes plain;
    plain.font = tabbed.font;
    text.append("a\tb", plain);
    const auto document = makeDocument(text, 200);
    const QTextBlock first = document->begin();
    // Position 2 comes after "a" and the tab, so its x is where the tab ended.
    EXPECT_NEAR(first.layout()->lineAt(0).cursorToX(2), 100, 0.5); // "b" starts at the tab stop, in points
    EXPECT_EQ(first.next().layout()->lineCount(), 1);              // clipped, not wrapped
    // The last paragraph has no style and so no stops of its own; after the narrow "a" its tab
    // runs to the first default stop, at 28 points.
    EXPECT_NEAR(document->lastBlock().layout()->lineAt(0).cursorToX(2), 28, 0.5); // the default stops
}

} // namespace
