#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

#include <memory>
#include <optional>

class QPainter;

namespace kit::text {

enum class Alignment { Natural, Left, Right, Center, Justified };
enum class LineBreakMode {
    WordWrapping,
    CharWrapping,
    Clipping,
    TruncatingHead,
    TruncatingTail,
    TruncatingMiddle
};
// Baseline lays out as top: cells side by side carry the same fonts, so the lines meet either way.
enum class VerticalAlignment { Top, Middle, Bottom, Baseline };

struct TabStop {
    Alignment alignment = Alignment::Left;
    double location = 0; // points from the line's start

    friend bool operator==(const TabStop&, const TabStop&) = default;
};

// The four edges of a block's padding, border or margin, in points.
struct Edges {
    double left = 0, top = 0, right = 0, bottom = 0;

    void setAll(double value) { left = top = right = bottom = value; }
    friend bool operator==(const Edges&, const Edges&) = default;
};

// A box that a paragraph's text is laid out in: its size (absolute points or a percentage of what
// contains it), edges, colours and how its content sits vertically. Subclasses may draw their own
// background.
class TextBlock {
public:
    enum class Unit { Absolute, Percentage };
    struct Dimension {
        double value = 0;
        Unit unit = Unit::Absolute;
        friend bool operator==(const Dimension&, const Dimension&) = default;
    };

    virtual ~TextBlock() = default;

    std::optional<Dimension> width, height;
    Edges padding, border, margin;
    QColor backgroundColor = Qt::transparent;
    QColor borderColor = Qt::transparent;
    VerticalAlignment verticalAlignment = VerticalAlignment::Top;

    // Draws what lies behind the block's text in `frame`; the plain block draws its background colour.
    virtual void drawBackground(QPainter& painter, const QRectF& frame) const;
};

// A table that cells name: the cells themselves are the paragraphs whose blocks point to it.
class TextTable {
public:
    enum class Layout { Automatic, Fixed };

    explicit TextTable(int numberOfColumns = 1)
        : numberOfColumns(numberOfColumns) {}

    int numberOfColumns = 1;
    Layout layoutAlgorithm = Layout::Automatic;
    bool collapsesBorders = false;
    // In a fixed layout, columns without a declared width that their even share of the room left
    // would not hold on one line take what they need from declared columns wider than their own
    // content; otherwise the declared widths stand.
    bool declaredWidthsYield = false;
};

// One cell of a table: the rows and columns it starts at and spans.
class TableBlock : public TextBlock {
public:
    TableBlock(std::shared_ptr<TextTable> table, int startingRow, int rowSpan, int startingColumn,
               int columnSpan)
        : table(std::move(table))
        , startingRow(startingRow)
        , rowSpan(rowSpan)
        , startingColumn(startingColumn)
        , columnSpan(columnSpan) {}

    std::shared_ptr<TextTable> table;
    int startingRow = 0, rowSpan = 1, startingColumn = 0, columnSpan = 1;
};

// How a paragraph is set: alignment, tab stops (the default ones when none are given), line
// breaking, and the blocks it is laid out in, outermost first.
struct ParagraphStyle {
    Alignment alignment = Alignment::Natural;
    std::optional<QList<TabStop>> tabStops;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    QList<std::shared_ptr<const TextBlock>> textBlocks;

    // The innermost table cell the paragraph is in, or null.
    const TableBlock* tableBlock() const;
};

} // namespace kit::text
