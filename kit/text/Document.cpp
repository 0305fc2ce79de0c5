#include "kit/text/Document.h"

#include "kit/text/LongJob.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

// Qt exports these two functions without declaring them in a public header, so they are declared
// here; the signatures must match Qt's.
Q_GUI_EXPORT int qt_defaultDpiX();
Q_GUI_EXPORT int qt_defaultDpiY();

namespace kit::text {

namespace {

// Qt's layout takes the lengths of frames, tables and tabs (paddings, borders, column widths, tab
// stops) as pixels of the default screen and scales them to the layout device: give them in those
// pixels.
double horizontalLength(double points) {
    // On a 96-dpi screen 72 points become 96 pixels, which the layout scales back to 72 on the
    // point device.
    return points * qt_defaultDpiX() / 72.0;
}
double verticalLength(double points) {
    return points * qt_defaultDpiY() / 72.0;
}

// An image format property: the picture is decoded from files when it is drawn; the files are
// the document's resource of this type under the format's name (a list in a property would give
// every such format one hash, and the document's formats a quadratic search).
constexpr int kDeferredProperty = QTextFormat::UserProperty + 2;
constexpr int kDeferredFilesResource = QTextDocument::UserResource + 1;
constexpr double kDefaultTabInterval = 28;
// A cell's text too wide for its column is set smaller, but not below this, before it wraps.
constexpr double kSmallestCellPointSize = 6;

// One paragraph of the text: its runs without the line feed that ends it.
struct Paragraph {
    QList<AttributedString::Run> runs;
    // The style is taken from here alone, so a different paragraph style on a later run of the
    // same paragraph has no effect.
    Attributes first; // of its first character, the line feed of an empty paragraph included
    bool startsPage = false;

    const ParagraphStyle* style() const { return first.paragraphStyle.get(); }
    // Null for a paragraph outside any table; this is what separates text from tables in the
    // builder.
    const TableBlock* cell() const { return style() ? style()->tableBlock() : nullptr; }
};

QList<Paragraph> paragraphsOf(const AttributedString& text) {
    QList<Paragraph> paragraphs;
    Paragraph current;
    bool open = false;
    bool pendingPage = false;
    auto begin = [&](const Attributes& attributes) {
        if (open) return;
        current = Paragraph{};
        current.first = attributes;
        current.startsPage = pendingPage;
        pendingPage = false;
        open = true;
    };
    auto close = [&] {
        paragraphs.append(current);
        open = false;
    };
    const QList<AttributedString::Run>& runs = text.runs();
    for (qsizetype i = 0; i < runs.size(); ++i) {
        // A long text takes a while to split: the window answers meanwhile (Cancel is seen later,
        // between pieces of the layout).
        LongJob::step(i, runs.size());
        const AttributedString::Run& run = runs[i];
        QString piece;
        auto flush = [&] {
            if (piece.isEmpty()) return;
            begin(run.attributes);
            current.runs.append({piece, run.attributes});
            piece.clear();
        };
        for (QChar c : run.text) {
            if (c == AttributedString::kLineFeed || c == QChar::ParagraphSeparator) {
                flush();
                begin(run.attributes);
                close();
            } else if (c == AttributedString::kFormFeed) {
                flush();
                if (open && !current.runs.isEmpty()) close();
                if (!open)
                    pendingPage = true;
                else
                    current.startsPage = true;
            } else {
                piece += c == AttributedString::kCarriageReturn ? QChar(QChar::LineSeparator) : c;
            }
        }
        flush();
    }
    if (open) close();
    return paragraphs;
}

Qt::Alignment qtAlignment(Alignment alignment) {
    switch (alignment) {
    case Alignment::Left:
        // Without AlignAbsolute, Qt would swap left and right in right-to-left paragraphs.
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case Alignment::Right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Justified:
        return Qt::AlignJustify;
    case Alignment::Natural:
        break;
    }
    // Leading follows the direction of the text: left in left-to-right text, right otherwise.
    return Qt::AlignLeading;
}

QTextOption::TabType qtTab(Alignment alignment) {
    switch (alignment) {
    case Alignment::Right:
        return QTextOption::RightTab;
    case Alignment::Center:
        return QTextOption::CenterTab;
    default:
        return QTextOption::LeftTab;
    }
}

QTextBlockFormat blockFormat(const Paragraph& paragraph) {
    QTextBlockFormat format;
    format.setTopMargin(0);
    format.setBottomMargin(0);
    if (const ParagraphStyle* style = paragraph.style()) {
        format.setAlignment(qtAlignment(style->alignment));
        // A paragraph without its own tab stops falls back to the even interval set in
        // makeDocument().
        if (style->tabStops) {
            QList<QTextOption::Tab> tabs;
            for (const TabStop& stop : *style->tabStops)
                tabs.append(QTextOption::Tab(horizontalLength(stop.location), qtTab(stop.alignment)));
            format.setTabPositions(tabs);
        }
        // Qt has no truncation: those modes, like clipping, keep the paragraph on one line.
        if (style->lineBreakMode != LineBreakMode::WordWrapping &&
            style->lineBreakMode != LineBreakMode::CharWrapping)
            format.setNonBreakableLines(true);
    }
    // Only marks the block; the mark itself moves nothing to a new page here.
    if (paragraph.startsPage) format.setProperty(kStartsPageProperty, true);
    return format;
}

QFont scaledFont(const QFont& font, double scale);

QTextCharFormat charFormat(const Attributes& attributes, double scale = 1) {
    QTextCharFormat format;
    format.setFont(scaledFont(attributes.font.value_or(defaultFont()), scale),
                   QTextCharFormat::FontPropertiesAll);
    format.setForeground(attributes.foregroundColor.value_or(QColor(Qt::black)));
    return format;
}

// The font of a run set `scale` times its size, never below the smallest size a cell is set in
// (a run already smaller keeps its size).
QFont scaledFont(const QFont& font, double scale) {
    if (scale == 1 || font.pointSizeF() <= 0) return font;
    QFont scaled = font;
    const double size = font.pointSizeF();
    scaled.setPointSizeF(std::max(size * scale, std::min(size, kSmallestCellPointSize)));
    return scaled;
}

// In design metrics, as the document lays text out: hinted widths of small sizes are off by points.
double textWidth(const QString& text, const QFont& font) {
    if (text.isEmpty()) return 0;
    QTextLayout layout(text, font, pointDevice());
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0;
}

// How wide a paragraph is without wrapping: its widest line (lines end at line separators) and,
// when asked, its widest word.
struct Extent {
    double line = 0, word = 0;
};

Extent extentOf(const QList<AttributedString::Run>& runs, double scale, bool words = false) {
    Extent extent;
    double line = 0, word = 0;
    const auto endWord = [&] {
        extent.word = std::max(extent.word, word);
        word = 0;
    };
    for (const AttributedString::Run& run : runs) {
        const QFont font = scaledFont(run.attributes.font.value_or(defaultFont()), scale);
        const QStringList lines = run.text.split(QChar(QChar::LineSeparator));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                endWord();
                extent.line = std::max(extent.line, line);
                line = 0;
            }
            line += textWidth(lines[i], font);
            if (!words) continue;
            qsizetype start = 0;
            for (qsizetype k = 0; k <= lines[i].size(); ++k) {
                if (k < lines[i].size() && !lines[i][k].isSpace()) continue;
                word += textWidth(lines[i].mid(start, k - start), font);
                if (k < lines[i].size()) endWord();
                start = k + 1;
            }
        }
    }
    endWord();
    extent.line = std::max(extent.line, line);
    return extent;
}

// The scale a cell's paragraph is set at in `width` points: its own size when each of its lines
// fits; else the largest smaller size, in steps down to the smallest, at which they do; else it
// has to wrap between words, at the largest size at which each word still fits.
double fittingScale(const QList<AttributedString::Run>& runs, double width) {
    constexpr double kStep = 0.5;
    constexpr double kRounding = 0.05;
    double largest = 0;
    for (const AttributedString::Run& run : runs) {
        if (run.attributes.attachment) return 1;
        largest = std::max(largest, run.attributes.font.value_or(defaultFont()).pointSizeF());
    }
    const Extent natural = extentOf(runs, 1);
    if (natural.line <= width - kRounding || largest <= 0) return 1;
    // Widths grow with the size: the guess saves measuring sizes that cannot fit.
    for (double size = largest - kStep; size >= kSmallestCellPointSize - 1e-9; size -= kStep) {
        const double scale = size / largest;
        if (natural.line * scale <= width + 1 && extentOf(runs, scale).line <= width - kRounding)
            return scale;
    }
    const double widestWord = extentOf(runs, 1, true).word;
    if (widestWord <= width - kRounding) return 1;
    for (double size = largest - kStep; size >= kSmallestCellPointSize - 1e-9; size -= kStep) {
        const double scale = size / largest;
        if (widestWord * scale <= width + 1 && extentOf(runs, scale, true).word <= width - kRounding)
            return scale;
    }
    return std::min(1.0, kSmallestCellPointSize / largest);
}

// Pictures at the size their format gives, in points: Qt's own handler would take that size as
// pixels of a 96-dpi screen and shrink it on the point device.
class PictureHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
        // Width and height were set in points by insertImage(), and the layout of a point device
        // counts in points, so no scaling is needed.
        const QTextImageFormat image = format.toImageFormat();
        return QSizeF(image.width(), image.height());
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                    const QTextFormat& format) override {
        const QImage pixels =
            format.boolProperty(kDeferredProperty)
                ? decodedToDraw(
                      *painter, rect,
                      document->resource(kDeferredFilesResource, QUrl(format.toImageFormat().name()))
                          .toStringList())
                : document->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()))
                      .value<QImage>();
        if (pixels.isNull() || rect.isEmpty()) return;
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, pixels);
        painter->restore();
    }

private:
    // As many pixels as the device shows of the picture, no more than the embedding allows: each
    // picture decoded once, at the size it is drawn, and let go with its page.
    static QImage decodedToDraw(const QPainter& painter, const QRectF& rect, const QStringList& files) {
        const QRectF onDevice = painter.transform().mapRect(rect);
        const double longest = std::max(rect.width(), rect.height());
        const double most =
            std::min(std::max(onDevice.width(), onDevice.height()), longest * kEmbeddedDotsPerInch / 72.0);
        return decodeFirstLargeEnough(files, int(std::ceil(most)));
    }
};

std::unique_ptr<QTextDocument> newDocument(double width) {
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(pointDevice());
    document->setUseDesignMetrics(true);
    document->setDocumentMargin(0);
    document->setDefaultFont(defaultFont());
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(horizontalLength(kDefaultTabInterval));
    document->setDefaultTextOption(option);
    document->setTextWidth(width);
    document->setUndoRedoEnabled(false);
    document->documentLayout()->registerHandler(QTextFormat::ImageObject, new PictureHandler(document.get()));
    return document;
}

class Builder {
public:
    Builder(double width, int rowsPerPiece)
        : width_(width)
        , rowsPerPiece_(std::max(1, rowsPerPiece)) {}

    std::vector<std::unique_ptr<QTextDocument>> build(const QList<Paragraph>& paragraphs) {
        startPiece();
        fillDocument(paragraphs);
        finishPiece();
        return std::move(pieces_);
    }

private:
    void fillDocument(const QList<Paragraph>& paragraphs) {
        for (qsizetype i = 0; i < paragraphs.size() && !cancelled_;) {
            const TableBlock* cell = paragraphs[i].cell();
            if (!cell) {
                paragraph(cursor_, paragraphs[i], freshBlock_);
                freshBlock_ = false;
                endsInTable_ = false;
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < paragraphs.size() && paragraphs[end].cell() &&
                   paragraphs[end].cell()->table == cell->table)
                ++end;
            table(paragraphs.mid(i, end - i));
            i = end;
        }
    }

    void startPiece() {
        pieces_.push_back(newDocument(width_));
        document_ = pieces_.back().get();
        cursor_ = QTextCursor(document_);
        freshBlock_ = true;
        endsInTable_ = false;
        images_ = 0;
        // One edit: the layout runs once at the end, not after every insertion (which made a long
        // table quadratic).
        cursor_.beginEditBlock();
    }

    void finishPiece() {
        if (endsInTable_) {
            // The block Qt keeps after a table would add a line of its own.
            QTextBlockFormat none;
            none.setLineHeight(0, QTextBlockFormat::FixedHeight);
            cursor_.setBlockFormat(none);
            QTextCharFormat tiny;
            tiny.setFontPointSize(0.1);
            cursor_.setBlockCharFormat(tiny);
        }
        cursor_.endEditBlock();
    }

    void paragraph(QTextCursor& cursor, const Paragraph& paragraph, bool reuseBlock, double scale = 1) {
        const QTextBlockFormat format = blockFormat(paragraph);
        const QTextCharFormat first = charFormat(paragraph.first, scale);
        if (reuseBlock) {
            cursor.setBlockFormat(format);
            cursor.setBlockCharFormat(first);
        } else {
            cursor.insertBlock(format, first);
        }
        for (const AttributedString::Run& run : paragraph.runs) {
            if (run.attributes.attachment) {
                for (QChar c : run.text) {
                    if (c == AttributedString::kAttachmentCharacter)
                        insertImage(cursor, *run.attributes.attachment);
                    else
                        cursor.insertText(QString(c), charFormat(run.attributes, scale));
                }
            } else {
                cursor.insertText(run.text, charFormat(run.attributes, scale));
            }
        }
    }

    void insertImage(QTextCursor& cursor, const Image& image) {
        if (image.isDeferred()) {
            const QUrl name(QStringLiteral("kit-image:%1").arg(++images_));
            document_->addResource(kDeferredFilesResource, name, image.files());
            QTextImageFormat format;
            format.setName(name.toString());
            format.setProperty(kDeferredProperty, true);
            format.setWidth(image.size().width());
            format.setHeight(image.size().height());
            cursor.insertImage(format);
            return;
        }
        QImage pixels = image.pixelsAtMost(kEmbeddedDotsPerInch);
        if (pixels.isNull()) {
            // A blank picture still takes its room; Qt would draw a broken-file icon without pixels.
            pixels = QImage(1, 1, QImage::Format_ARGB32);
            pixels.fill(Qt::transparent);
        }
        const QUrl name(QStringLiteral("kit-image:%1").arg(++images_));
        document_->addResource(QTextDocument::ImageResource, name, pixels);
        QTextImageFormat format;
        format.setName(name.toString());
        format.setWidth(image.size().width());
        format.setHeight(image.size().height());
        cursor.insertImage(format);
    }

    // A cell on its way into the grid. The block says what was asked for; row, column and spans
    // hold what table() granted. The block is not owned: it comes from the paragraphs' styles.
    struct Cell {
        const TableBlock* block = nullptr;
        QList<Paragraph> paragraphs;
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    };

    void table(const QList<Paragraph>& paragraphs) {
        const TextTable& model = *paragraphs.first().cell()->table;
        QList<Cell> cells;
        for (const Paragraph& paragraph : paragraphs) {
            if (!cells.isEmpty() && cells.last().block == paragraph.cell())
                cells.last().paragraphs.append(paragraph);
            else
                cells.append(Cell{paragraph.cell(), {paragraph}});
        }
        int rows = 1, columns = std::max(1, model.numberOfColumns);
        for (const Cell& cell : cells) {
            rows = std::max(rows, std::max(0, cell.block->startingRow) + std::max(1, cell.block->rowSpan));
            columns = std::max(columns,
                               std::max(0, cell.block->startingColumn) + std::max(1, cell.block->columnSpan));
        }
        // Cells that would overlap are clipped to the free rows and columns; a cell whose first
        // slot is taken joins the cell there, so no text is lost.
        std::vector<std::vector<int>> owner(rows, std::vector<int>(columns, -1));
        QList<Cell> placed;
        for (Cell cell : cells) {
            cell.row = std::max(0, cell.block->startingRow);
            cell.column = std::max(0, cell.block->startingColumn);
            if (owner[cell.row][cell.column] >= 0) {
                placed[owner[cell.row][cell.column]].paragraphs.append(cell.paragraphs);
                continue;
            }
            int span = 1;
            while (span < std::max(1, cell.block->columnSpan) && owner[cell.row][cell.column + span] < 0)
                ++span;
            cell.columnSpan = span;
            int rowSpan = 1;
            while (rowSpan < std::max(1, cell.block->rowSpan)) {
                const int r = cell.row + rowSpan;
                bool free = true;
                for (int c = cell.column; c < cell.column + span; ++c)
                    free = free && owner[r][c] < 0;
                if (!free) break;
                ++rowSpan;
            }
            cell.rowSpan = rowSpan;
            for (int r = cell.row; r < cell.row + rowSpan; ++r)
                for (int c = cell.column; c < cell.column + span; ++c)
                    owner[r][c] = int(placed.size());
            placed.append(cell);
        }

        QTextTableFormat format;
        format.setBorder(0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        format.setMargin(0);
        format.setPadding(0);
        format.setBorderCollapse(model.collapsesBorders);
        format.setAlignment(Qt::AlignLeft);
        const std::vector<std::optional<double>> widths = columnWidths(model, placed, columns);
        QList<QTextLength> lengths;
        for (const auto& width : widths)
            lengths.append(width ? QTextLength(QTextLength::FixedLength, horizontalLength(*width))
                                 : QTextLength(QTextLength::VariableLength, 0));
        format.setColumnWidthConstraints(lengths);

        // A long table goes into pieces of rows, each after the first beginning again with the
        // row before its own, so that its rows join the row above as they do in one table.
        const std::vector<int> cuts = cutsOf(placed, rows);
        int from = 0;
        for (std::size_t p = 0; p <= cuts.size(); ++p) {
            const int to = p < cuts.size() ? cuts[p] : rows;
            if (p > 0) {
                // Between pieces the window answers; a cancelled job lays out no more.
                if (!LongJob::step(from, rows)) {
                    cancelled_ = true;
                    return;
                }
                finishPiece();
                startPiece();
            }
            insertRows(placed, p > 0 ? from - 1 : 0, to, columns, format, widths);
            from = to;
        }
    }

    // The first rows of the pieces after the first: no cell spans across a cut nor into the row
    // before it, which the next piece repeats.
    std::vector<int> cutsOf(const QList<Cell>& cells, int rows) const {
        std::vector<bool> crossed(rows + 1, false);
        for (const Cell& cell : cells)
            for (int r = cell.row + 1; r < cell.row + cell.rowSpan; ++r)
                crossed[r] = true;
        std::vector<int> cuts;
        for (int cut = rowsPerPiece_; cut < rows; ++cut) {
            if (crossed[cut] || crossed[cut - 1] || (!cuts.empty() && cut - cuts.back() < rowsPerPiece_))
                continue;
            cuts.push_back(cut);
        }
        return cuts;
    }

    void insertRows(const QList<Cell>& placed, int first, int end, int columns,
                    const QTextTableFormat& format, const std::vector<std::optional<double>>& widths) {
        // Qt lays out no empty block right before a table: an empty paragraph there keeps its
        // line only with another block after it.
        if (!freshBlock_ && cursor_.block().length() <= 1) cursor_.insertBlock();
        QTextTable* table = cursor_.insertTable(end - first, columns, format);
        const auto inRows = [&](const Cell& cell) { return cell.row >= first && cell.row < end; };
        for (const Cell& cell : placed)
            if (inRows(cell))
                fill(table->cellAt(cell.row - first, cell.column), cell, contentWidth(cell, widths));
        // Merged last: setting a cell's block character format undoes the merges made before.
        for (const Cell& cell : placed)
            if (inRows(cell) && (cell.rowSpan > 1 || cell.columnSpan > 1))
                table->mergeCells(cell.row - first, cell.column, cell.rowSpan, cell.columnSpan);
        // Qt keeps a block after every table; the next paragraph takes it.
        cursor_.movePosition(QTextCursor::End);
        freshBlock_ = true;
        endsInTable_ = true;
    }

    // The width of each column in points, padding and border included; none where the layout sizes
    // the column to its content.
    std::vector<std::optional<double>> columnWidths(const TextTable& model, const QList<Cell>& cells,
                                                    int columns) const {
        // Each column takes the width of its first single-column cell that declares one.
        std::vector<std::optional<double>> declared(columns);
        std::vector<double> needed(columns, 0);
        for (const Cell& cell : cells) {
            if (cell.columnSpan != 1) continue;
            const Edges& pad = cell.block->padding;
            const Edges& border = cell.block->border;
            const double edges = pad.left + pad.right + border.left + border.right;
            // In whole points, with the room the fitting of the text keeps spare.
            if (model.declaredWidthsYield)
                needed[cell.column] =
                    std::max(needed[cell.column], std::ceil(widestLine(cell) + edges + 0.1));
            if (declared[cell.column] || !cell.block->width) continue;
            const TextBlock::Dimension width = *cell.block->width;
            if (width.unit == TextBlock::Unit::Percentage) {
                if (width_ > 0) declared[cell.column] = width.value * width_ / 100;
            } else if (width.value > 0) {
                declared[cell.column] = width.value + edges;
            }
        }
        std::vector<std::optional<double>> widths = declared;
        if (model.layoutAlgorithm != TextTable::Layout::Fixed || !(width_ > 0)) return widths;
        double taken = 0;
        int open = 0;
        for (const auto& width : declared) {
            if (width)
                taken += *width;
            else
                ++open;
        }
        if (open == 0) return widths;
        double free = std::max(0.0, width_ - taken);
        std::vector<double> shares(columns, free / open);
        if (model.declaredWidthsYield) yieldRoom(declared, needed, widths, shares, free);
        // The fixed layout gives the columns whole points (it rounds every column, and fractions
        // would add up past the width); the last open one takes what the rounding leaves.
        double used = 0;
        int shared = 0;
        for (int c = 0; c < columns; ++c)
            if (widths[c]) used += *widths[c];
        for (int c = 0; c < columns; ++c) {
            if (declared[c]) continue;
            widths[c] = ++shared < open ? std::floor(shares[c]) : std::max(0.0, width_ - used);
            used += *widths[c];
        }
        return widths;
    }

    // The columns without a declared width get the room their widest line needs when their even
    // share is too small, taken first from what is left, then from declared columns wider than their
    // own content needs.
    static void yieldRoom(const std::vector<std::optional<double>>& declared,
                          const std::vector<double>& needed, std::vector<std::optional<double>>& widths,
                          std::vector<double>& shares, double free) {
        const int columns = int(declared.size());
        double need = 0, slack = 0;
        bool tooNarrow = false;
        for (int c = 0; c < columns; ++c) {
            if (declared[c]) {
                slack += std::max(0.0, *declared[c] - needed[c]);
            } else {
                need += needed[c];
                tooNarrow = tooNarrow || needed[c] > shares[c];
            }
        }
        if (!tooNarrow) return;
        // Needs are whole points, so a column kept at its need, rounded down, still holds its line.
        const double given = std::clamp(need - free, 0.0, slack);
        for (int c = 0; c < columns; ++c) {
            if (!declared[c] || !(slack > 0)) continue;
            widths[c] = std::floor(*declared[c] - std::max(0.0, *declared[c] - needed[c]) * given / slack);
            free += *declared[c] - *widths[c];
        }
        int open = 0;
        for (int c = 0; c < columns; ++c)
            open += declared[c] ? 0 : 1;
        for (int c = 0; c < columns; ++c) {
            if (declared[c]) continue;
            shares[c] = free >= need ? needed[c] + std::floor((free - need) / open) : free * needed[c] / need;
        }
    }

    static double widestLine(const Cell& cell) {
        double widest = 0;
        for (const Paragraph& paragraph : cell.paragraphs)
            widest = std::max(widest, extentOf(paragraph.runs, 1).line);
        return widest;
    }

    // The room a cell's text has, in points, when its columns' widths are known.
    static std::optional<double> contentWidth(const Cell& cell,
                                              const std::vector<std::optional<double>>& widths) {
        double width = 0;
        for (int c = cell.column; c < cell.column + cell.columnSpan; ++c) {
            if (!widths[c]) return std::nullopt;
            width += *widths[c];
        }
        const Edges& pad = cell.block->padding;
        const Edges& border = cell.block->border;
        return width - pad.left - pad.right - border.left - border.right;
    }

    void fill(QTextTableCell tableCell, const Cell& cell, std::optional<double> width) {
        const TextBlock& block = *cell.block;
        QTextTableCellFormat format;
        format.setLeftPadding(horizontalLength(block.padding.left));
        format.setRightPadding(horizontalLength(block.padding.right));
        double top = block.padding.top, bottom = block.padding.bottom;
        // A picture cell that declares a height keeps that room, its picture placed in it as the
        // cell's vertical alignment says.
        if (block.height && block.height->unit == TextBlock::Unit::Absolute) {
            const double extra = std::max(0.0, block.height->value - pictureHeight(cell));
            switch (block.verticalAlignment) {
            case VerticalAlignment::Middle:
                top += extra / 2, bottom += extra / 2;
                break;
            case VerticalAlignment::Bottom:
                top += extra;
                break;
            default:
                bottom += extra;
                break;
            }
        }
        format.setTopPadding(verticalLength(top));
        format.setBottomPadding(verticalLength(bottom));
        if (block.backgroundColor.alpha() > 0) format.setBackground(block.backgroundColor);
        const auto border = [&](double width, auto setWidth, auto setBrush, auto setStyle) {
            if (width <= 0 || block.borderColor.alpha() == 0) return;
            (format.*setWidth)(horizontalLength(width));
            (format.*setBrush)(block.borderColor);
            (format.*setStyle)(QTextFrameFormat::BorderStyle_Solid);
        };
        border(block.border.left, &QTextTableCellFormat::setLeftBorder,
               &QTextTableCellFormat::setLeftBorderBrush, &QTextTableCellFormat::setLeftBorderStyle);
        border(block.border.top, &QTextTableCellFormat::setTopBorder,
               &QTextTableCellFormat::setTopBorderBrush, &QTextTableCellFormat::setTopBorderStyle);
        border(block.border.right, &QTextTableCellFormat::setRightBorder,
               &QTextTableCellFormat::setRightBorderBrush, &QTextTableCellFormat::setRightBorderStyle);
        border(block.border.bottom, &QTextTableCellFormat::setBottomBorder,
               &QTextTableCellFormat::setBottomBorderBrush, &QTextTableCellFormat::setBottomBorderStyle);
        switch (block.verticalAlignment) {
        case VerticalAlignment::Middle:
            format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            break;
        case VerticalAlignment::Bottom:
            format.setVerticalAlignment(QTextCharFormat::AlignBottom);
            break;
        default:
            format.setVerticalAlignment(QTextCharFormat::AlignTop);
            break;
        }
        QTextCursor cursor = tableCell.firstCursorPosition();
        bool reuse = true;
        for (const Paragraph& paragraph : cell.paragraphs) {
            this->paragraph(cursor, paragraph, reuse, width ? fittingScale(paragraph.runs, *width) : 1);
            reuse = false;
        }
        // After the content: the cell's format lives on the character its first block begins with,
        // whose font also sets the height of an empty cell: its own font, not the default one.
        if (cell.paragraphs.size() == 1 && cell.paragraphs.first().runs.isEmpty())
            format.setFont(charFormat(cell.paragraphs.first().first).font(),
                           QTextCharFormat::FontPropertiesAll);
        tableCell.setFormat(format);
    }

    // The height of the picture a cell holds alone, or 0.
    static double pictureHeight(const Cell& cell) {
        // One run without a picture makes the result 0. With several pictures the highest counts,
        // and a cell without runs gives 0.
        double height = 0;
        for (const Paragraph& paragraph : cell.paragraphs)
            for (const AttributedString::Run& run : paragraph.runs) {
                if (!run.attributes.attachment) return 0;
                height = std::max(height, run.attributes.attachment->size().height());
            }
        return height;
    }

    double width_;
    int rowsPerPiece_;
    bool cancelled_ = false;
    std::vector<std::unique_ptr<QTextDocument>> pieces_;
    QTextDocument* document_ = nullptr;
    QTextCursor cursor_;
    // True while cursor_ stands in an empty block that the next paragraph should fill: at the
    // start and after each table.
    bool freshBlock_ = true;
    bool endsInTable_ = false;
    int images_ = 0;
};

} // namespace

QPaintDevice* pointDevice() {
    // One shared device that lives until the program ends, because a layout keeps only the pointer
    // to it.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // 72 dots per inch are about 2834.6 per metre, rounded here; one unit of the layout is
        // then one point.
        image.setDotsPerMeterX(2835); // 72 dots per inch
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

QFont defaultFont() {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(12);
    return font;
}

std::unique_ptr<QTextDocument> makeDocument(const AttributedString& text, double width) {
    return std::move(makeDocumentPieces(text, width, std::numeric_limits<int>::max()).front());
}

std::vector<std::unique_ptr<QTextDocument>> makeDocumentPieces(const AttributedString& text, double width,
                                                               int rowsPerPiece) {
    return Builder(width, rowsPerPiece).build(paragraphsOf(text));
}

QSizeF boundingSize(const AttributedString& text, double width) {
    // The result is then an invalid size, -1 by -1, not 0 by 0.
    if (text.isEmpty()) return {};
    return makeDocument(text, width)->size();
}

// Wraps the text at the rectangle's width and cuts off what does not fit its height. The rectangle
// is in the painter's coordinates, where one unit counts as one point.
void drawText(QPainter& painter, const AttributedString& text, const QRectF& rect) {
    if (text.isEmpty() || rect.isEmpty()) return;
    const auto document = makeDocument(text, rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    // In the document's coordinates, so it starts at 0, 0 after the translation. It lets the
    // layout skip blocks outside it.
    context.clip = QRectF(QPointF(0, 0), rect.size());
    context.palette.setColor(QPalette::Text, Qt::black);
    // Cuts what sticks out of the blocks that are drawn; intersecting keeps a clip the caller has
    // already set.
    painter.setClipRect(context.clip, Qt::IntersectClip);
    document->documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace kit::text

#include "Document.moc"
