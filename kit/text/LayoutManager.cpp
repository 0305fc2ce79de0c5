/*
 * Splits one continuous text document into pages and draws them one at a time. layOut builds the
 * document, walks its frames into a list of pieces that should stay whole, and records where each
 * page starts. The bands and the drawing are derived from those starts and the stored size, so
 * layOut must succeed before there is anything to draw. Positions are points from the document's
 * top.
 */
#include "kit/text/LayoutManager.h"

#include "kit/text/Document.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <limits>

// Declared at global scope because Qt exports it without a public header; inside the namespace it
// would name a different function.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace kit::text {

namespace {

// A piece of laid-out text that a page break never cuts: a line, or a table row with the rows
// its cells span into.
struct Atom {
    double top = 0, bottom = 0;
    bool startsPage = false;
};

bool startsPage(const QTextBlock& block) {
    return block.blockFormat().property(kStartsPageProperty).toBool();
}

void blockAtoms(QAbstractTextDocumentLayout* layout, const QTextBlock& block, std::vector<Atom>& atoms) {
    const QRectF rect = layout->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    // Line positions count from the block's own layout; this offset turns them into document
    // positions.
    const double origin = rect.top() - lines->boundingRect().top();
    bool first = startsPage(block);
    if (lines->lineCount() == 0) {
        atoms.push_back({rect.top(), rect.bottom(), first});
        return;
    }
    for (int i = 0; i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        atoms.push_back({origin + line.y(), origin + line.y() + line.height(), first});
        // Only the block's first line carries the page start, or each of its lines would open a
        // page.
        first = false;
    }
}

void tableAtoms(QAbstractTextDocumentLayout* layout, QTextTable* table, std::vector<Atom>& atoms) {
    const QRectF frame = layout->frameBoundingRect(table);
    const int rows = table->rows();
    // Infinity marks a row where no cell starts, because cells from the rows above cover it.
    std::vector<double> tops(rows, std::numeric_limits<double>::infinity());
    std::vector<int> joinedUntil(rows, 0); // a row and the rows up to this one make one piece
    bool first = false;
    for (int r = 0; r < rows; ++r) {
        joinedUntil[r] = r;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt returns a spanning cell for each position it covers; it counts only where it
            // starts.
            if (cell.row() != r || cell.column() != c) continue;
            const QTextBlock block = cell.firstCursorPosition().block();
            if (r == 0 && c == 0) first = startsPage(block);
            const QTextTableCellFormat format = cell.format().toTableCellFormat();
            // The cell's lengths are in default-screen pixels; the layout is in points.
            const double ratio = 72.0 / qt_defaultDpiY();
            tops[r] = std::min(tops[r], layout->blockBoundingRect(block).top() -
                                            (format.topPadding() + format.topBorder()) * ratio);
            joinedUntil[r] = std::max(joinedUntil[r], r + cell.rowSpan() - 1);
        }
    }
    tops[0] = frame.top();
    for (int r = 0; r < rows;) {
        int last = joinedUntil[r];
        // The limit grows while it is being scanned, so overlapping spans chain: if row 0 reaches
        // row 1 and row 1 reaches row 2, rows 0 to 2 make one piece.
        for (int k = r; k <= last && k < rows; ++k)
            last = std::max(last, joinedUntil[k]);
        int next = last + 1;
        while (next < rows && !std::isfinite(tops[next]))
            ++next;
        const double bottom = next < rows ? tops[next] : frame.bottom();
        atoms.push_back({std::isfinite(tops[r]) ? tops[r] : frame.top(), bottom, r == 0 && first});
        r = next;
    }
}

void frameAtoms(QAbstractTextDocumentLayout* layout, QTextFrame* frame, std::vector<Atom>& atoms) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child)) {
                tableAtoms(layout, table, atoms);
            } else {
                const QRectF rect = layout->frameBoundingRect(child);
                // A frame that is no table is kept whole, like a single line.
                atoms.push_back({rect.top(), rect.bottom(), false});
            }
        } else {
            blockAtoms(layout, it.currentBlock(), atoms);
        }
    }
}

} // namespace

// Defined here, where QTextDocument is complete: the header only declares it, and the unique_ptr
// needs the full type to delete it.
LayoutManager::LayoutManager() = default;
LayoutManager::~LayoutManager() = default;

bool LayoutManager::layOut(const AttributedString& text, const QSizeF& size, double freeBand) {
    starts_.clear();
    size_ = size;
    const double room = size.height() - freeBand;
    // Written as negations so that NaN is refused too. A positive room is also what lets the
    // cutting loop below come to an end.
    if (!(room > 0) || !(size.width() > 0)) {
        document_.reset();
        return false;
    }
    document_ = makeDocument(text, size.width());
    QAbstractTextDocumentLayout* layout = document_->documentLayout();
    std::vector<Atom> atoms;
    frameAtoms(layout, document_->rootFrame(), atoms);

    constexpr double kSlack = 0.01; // rounding of the layout's fixed-point positions
    double start = 0;
    bool content = false;
    starts_.push_back(start);
    for (const Atom& atom : atoms) {
        // A page start on a page that is still empty is dropped, so a text that opens with one
        // gets no blank first page.
        if (atom.startsPage && content) {
            start = atom.top;
            starts_.push_back(start);
            content = false;
        }
        if (atom.bottom - start > room + kSlack) {
            // With a room of 100 and lines ending at 40, 80 and 120, the third does not fit, and
            // the second page starts at that line's top, 80.
            if (content && atom.top > start) {
                start = atom.top;
                starts_.push_back(start);
            }
            // Taller than a page: cut where each page ends. Every turn moves on by a page's room.
            while (atom.bottom - start > room + kSlack) {
                start += room;
                starts_.push_back(start);
            }
        }
        // The rest of a cut piece counts as content too: a piece from 0 to 250 with a room of 100
        // starts pages at 0, 100 and 200, and what follows it continues on the third.
        content = true;
    }
    return true;
}

std::pair<double, double> LayoutManager::containerBand(int index) const {
    if (index < 0 || index >= containerCount()) return {0, 0};
    const double top = starts_[index];
    // Ending at the next page's start leaves the space under the last whole line blank, instead of
    // showing a line that the next page shows again.
    const double end = index + 1 < containerCount()
                           ? starts_[index + 1]
                           : std::max(top, document_ ? document_->size().height() : top);
    return {top, std::min(end, top + size_.height())};
}

void LayoutManager::drawContainer(QPainter& painter, int index) const {
    if (!document_ || index < 0 || index >= containerCount()) return;
    const auto [top, bottom] = containerBand(index);
    if (bottom <= top) return;
    painter.save();
    painter.translate(0, -top);
    const QRectF band(0, top, size_.width(), bottom - top);
    QAbstractTextDocumentLayout::PaintContext context;
    // Lines that only touch the band belong to the next or last page: leave them out altogether,
    // since a clipped line would still be in the printed file's text.
    context.clip = band.adjusted(0, 0.5, 0, -0.5);
    // Text without a colour of its own would otherwise take the application's palette, which may
    // be light on dark.
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.setClipRect(band, Qt::IntersectClip);
    document_->documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace kit::text
