#include "kit/text/LayoutManager.h"

#include "kit/text/Document.h"
#include "kit/text/LongJob.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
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

// A piece of laid-out text that a page break cuts only at its breaks: a line, or a table row with
// the rows its cells span into, which may break where no line of its cells crosses.
struct Atom {
    double top = 0, bottom = 0;
    bool startsPage = false;
    std::vector<double> breaks; // ascending, inside (top, bottom)
};

// The lines of a block, in the document's coordinates.
std::vector<std::pair<double, double>> linesOf(QAbstractTextDocumentLayout* layout, const QTextBlock& block) {
    std::vector<std::pair<double, double>> lines;
    const QTextLayout* text = block.layout();
    if (!text) return lines;
    const double origin = layout->blockBoundingRect(block).top() - text->boundingRect().top();
    for (int i = 0; i < text->lineCount(); ++i) {
        const QTextLine line = text->lineAt(i);
        lines.emplace_back(origin + line.y(), origin + line.y() + line.height());
    }
    return lines;
}

// Where a piece made of these lines may break: the tops of lines that no other line crosses.
std::vector<double> breaksBetween(std::vector<std::pair<double, double>> lines, double top, double bottom) {
    constexpr double kOverlap = 0.01;
    std::sort(lines.begin(), lines.end());
    std::vector<double> breaks;
    double reach = -std::numeric_limits<double>::infinity(); // the lowest bottom of the lines so far
    for (const auto& [lineTop, lineBottom] : lines) {
        if (lineTop > top + kOverlap && lineTop < bottom - kOverlap && reach <= lineTop + kOverlap &&
            (breaks.empty() || lineTop > breaks.back() + kOverlap))
            breaks.push_back(lineTop);
        reach = std::max(reach, lineBottom);
    }
    return breaks;
}

bool startsPage(const QTextBlock& block) {
    return block.blockFormat().property(kStartsPageProperty).toBool();
}

void blockAtoms(QAbstractTextDocumentLayout* layout, const QTextBlock& block, std::vector<Atom>& atoms) {
    const QRectF rect = layout->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    const double origin = rect.top() - lines->boundingRect().top();
    bool first = startsPage(block);
    if (lines->lineCount() == 0) {
        atoms.push_back({rect.top(), rect.bottom(), first, {}});
        return;
    }
    for (int i = 0; i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        atoms.push_back({origin + line.y(), origin + line.y() + line.height(), first, {}});
        first = false;
    }
}

// The top of a table row, border included, from its first cell's first block.
double rowTop(QAbstractTextDocumentLayout* layout, QTextTable* table, int row) {
    double top = std::numeric_limits<double>::infinity();
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        if (cell.row() != row || cell.column() != c) continue;
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        // The cell's lengths are in default-screen pixels; the layout is in points.
        const double ratio = 72.0 / qt_defaultDpiY();
        top = std::min(top, layout->blockBoundingRect(cell.firstCursorPosition().block()).top() -
                                (format.topPadding() + format.topBorder()) * ratio);
    }
    return top;
}

QTextTable* tableOf(QTextDocument& document, bool last) {
    QTextTable* found = nullptr;
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            found = table;
            if (!last) break;
        }
    return found;
}

void tableAtoms(QAbstractTextDocumentLayout* layout, QTextTable* table, std::vector<Atom>& atoms) {
    const QRectF frame = layout->frameBoundingRect(table);
    const int rows = table->rows();
    std::vector<double> tops(rows, std::numeric_limits<double>::infinity());
    std::vector<int> joinedUntil(rows, 0); // a row and the rows up to this one make one piece
    bool first = false;
    for (int r = 0; r < rows; ++r) {
        joinedUntil[r] = r;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) continue;
            if (r == 0 && c == 0) first = startsPage(cell.firstCursorPosition().block());
            joinedUntil[r] = std::max(joinedUntil[r], r + cell.rowSpan() - 1);
        }
        tops[r] = rowTop(layout, table, r);
    }
    tops[0] = frame.top();
    // The table's frame reaches further down than its last row: the last row ends where the text
    // after the table begins.
    double end = frame.bottom();
    const QTextBlock after = table->document()->findBlock(table->lastPosition() + 1);
    if (after.isValid() && !QTextCursor(after).currentTable())
        end = std::min(end, layout->blockBoundingRect(after).top());
    for (int r = 0; r < rows;) {
        int last = joinedUntil[r];
        for (int k = r; k <= last && k < rows; ++k)
            last = std::max(last, joinedUntil[k]);
        int next = last + 1;
        while (next < rows && !std::isfinite(tops[next]))
            ++next;
        const double top = std::isfinite(tops[r]) ? tops[r] : frame.top();
        const double bottom = next < rows ? tops[next] : end;
        std::vector<std::pair<double, double>> lines;
        for (int k = r; k < next; ++k)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(k, c);
                if (cell.row() != k || cell.column() != c) continue;
                for (QTextBlock block = cell.firstCursorPosition().block();
                     block.isValid() && block.position() <= cell.lastCursorPosition().position();
                     block = block.next())
                    for (const auto& line : linesOf(layout, block))
                        lines.push_back(line);
            }
        atoms.push_back({top, bottom, r == 0 && first, breaksBetween(std::move(lines), top, bottom)});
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
                atoms.push_back({rect.top(), rect.bottom(), false, {}});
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
    pieces_.clear();
    cancelled_ = false;
    size_ = size;
    const double room = size.height() - freeBand;
    if (!(room > 0) || !(size.width() > 0)) return false;
    constexpr double kSlack = 0.01; // rounding of the layout's fixed-point positions
    // Qt lays a table out whole, at a cost that grows faster than its rows: a long one is laid out
    // in pieces.
    constexpr int kRowsPerPiece = 200;
    auto documents = makeDocumentPieces(text, size.width(), kRowsPerPiece);
    std::vector<Atom> atoms;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (!LongJob::step(qint64(i), qint64(documents.size()))) return cancel();
        Piece piece{std::move(documents[i])};
        piece.bottom = std::numeric_limits<double>::infinity();
        QAbstractTextDocumentLayout* layout = piece.document->documentLayout();
        std::vector<Atom> own;
        frameAtoms(layout, piece.document->rootFrame(), own);
        if (!pieces_.empty()) {
            // The piece begins with the last row of the one before: that row lies at the same place
            // in both, and this piece's own text starts below it.
            Piece& above = pieces_.back();
            QTextTable* lead = tableOf(*piece.document, false);
            piece.offset = above.offset +
                           rowTop(above.document->documentLayout(), tableOf(*above.document, true),
                                  tableOf(*above.document, true)->rows() - 1) -
                           rowTop(layout, lead, 0);
            piece.top = piece.offset + rowTop(layout, lead, 1);
            above.bottom = piece.top;
            while (!atoms.empty() && atoms.back().top > piece.top - kSlack)
                atoms.pop_back();
            if (!atoms.empty()) atoms.back().bottom = piece.top;
            std::erase_if(own,
                          [&](const Atom& atom) { return atom.top + piece.offset < piece.top - kSlack; });
        } else {
            piece.top = -std::numeric_limits<double>::infinity();
        }
        for (Atom& atom : own) {
            atom.top += piece.offset;
            atom.bottom += piece.offset;
            for (double& at : atom.breaks)
                at += piece.offset;
            atoms.push_back(std::move(atom));
        }
        pieces_.push_back(std::move(piece));
    }

    double start = 0;
    bool content = false;
    starts_.push_back(start);
    for (const Atom& atom : atoms) {
        if (atom.startsPage && content) {
            start = atom.top;
            starts_.push_back(start);
            content = false;
        }
        if (atom.bottom - start > room + kSlack) {
            // A row taller than a page begins on this page when its first lines fit here; anything
            // else that does not fit begins the next page.
            const bool beginsHere = atom.bottom - atom.top > room + kSlack && !atom.breaks.empty() &&
                                    atom.breaks.front() <= start + room + kSlack;
            if (content && atom.top > start && !beginsHere) {
                start = atom.top;
                starts_.push_back(start);
            }
            // Taller than a page: each page ends at the last break that fits, else (a single line
            // taller than a page) where the room ends. Every turn moves on.
            while (atom.bottom - start > room + kSlack) {
                const auto after =
                    std::upper_bound(atom.breaks.begin(), atom.breaks.end(), start + room + kSlack);
                const bool breaks = after != atom.breaks.begin() && *std::prev(after) > start + kSlack;
                start = breaks ? *std::prev(after) : start + room;
                starts_.push_back(start);
            }
        }
        content = true;
    }
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (!LongJob::step(qint64(i), qint64(pieces_.size()))) return cancel();
        splitBlocksAtPageStarts(pieces_[i]);
    }
    return true;
}

bool LayoutManager::cancel() {
    pieces_.clear();
    starts_.clear();
    cancelled_ = true;
    return false;
}

void LayoutManager::splitBlocksAtPageStarts(const Piece& piece) {
    // Qt draws the line above the first one a clip shows, when both are of one block: a page would
    // print again, clipped but still in its text, the last line of the page before. A page that
    // starts inside a block starts a block of its own, laid out just the same.
    constexpr double kSlack = 0.01;
    QTextDocument* document = piece.document.get();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    std::vector<double> starts;
    for (double start : starts_)
        starts.push_back(start - piece.offset);
    std::vector<int> positions;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const auto lines = linesOf(layout, block);
        if (lines.size() < 2) continue;
        auto page = std::upper_bound(starts.begin(), starts.end(), lines.front().first + kSlack);
        for (; page != starts.end() && *page < lines.back().second - kSlack; ++page) {
            const auto first = std::find_if(lines.begin() + 1, lines.end(),
                                            [&](const auto& line) { return line.first >= *page - kSlack; });
            if (first == lines.end()) continue;
            positions.push_back(block.position() +
                                block.layout()->lineAt(int(first - lines.begin())).textStart());
        }
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        cursor.setPosition(*it);
        QTextBlockFormat format = cursor.blockFormat();
        format.clearProperty(kStartsPageProperty);
        cursor.insertBlock(format, cursor.charFormat());
    }
    cursor.endEditBlock();
}

std::pair<double, double> LayoutManager::containerBand(int index) const {
    if (index < 0 || index >= containerCount()) return {0, 0};
    const double top = starts_[index];
    const double textEnd =
        pieces_.empty() ? top : pieces_.back().offset + pieces_.back().document->size().height();
    const double end = index + 1 < containerCount() ? starts_[index + 1] : std::max(top, textEnd);
    return {top, std::min(end, top + size_.height())};
}

void LayoutManager::drawContainer(QPainter& painter, int index) const {
    if (pieces_.empty() || index < 0 || index >= containerCount()) return;
    const auto [top, bottom] = containerBand(index);
    if (bottom <= top) return;
    for (const Piece& piece : pieces_) {
        const double from = std::max(top, piece.top), to = std::min(bottom, piece.bottom);
        if (to <= from) continue;
        painter.save();
        painter.translate(0, piece.offset - top);
        const QRectF band(0, top - piece.offset, size_.width(), bottom - top);
        // The piece's own text: the row it begins with belongs to the piece before.
        const QRectF own(0, from - piece.offset, size_.width(), to - from);
        QAbstractTextDocumentLayout::PaintContext context;
        // Lines that only touch the band belong to the next or last page: leave them out altogether,
        // since a clipped line would still be in the printed file's text.
        context.clip = band.adjusted(0, 0.5, 0, -0.5)
                           .intersected(std::isfinite(piece.top) ? own.adjusted(0, 0.5, 0, 0) : own);
        context.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(own, Qt::IntersectClip);
        piece.document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

} // namespace kit::text
