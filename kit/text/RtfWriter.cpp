/*
 * Turns attributed text into RTF bytes in one pass over its paragraphs. The text is first split at
 * line feeds into paragraphs that point into its runs; neighbouring paragraphs of the same table
 * are then written together as rows, the others one by one. Fonts and colours get their numbers
 * when the body first uses them, so the body is built before the header that lists them. A new
 * `Writer` serves each call and holds these lists and a cache of the last character format.
 */
#include "kit/text/RtfWriter.h"

#include <QFontInfo>
#include <QHash>
#include <QMap>

#include <algorithm>

namespace kit::text {

namespace {

// RTF measures positions in twentieths of a point: an inch of 72 points is 1440.
constexpr int kTwipsPerPoint = 20;

// One stretch of a paragraph with one set of attributes.
struct Piece {
    // Both members borrow from the text's runs, so a piece is valid only as long as they are.
    QStringView text;
    const Attributes* attributes;
};

struct Paragraph {
    QList<Piece> pieces;
    // The attributes of the character that ends the paragraph (its line feed), else of its last piece.
    const Attributes* ending = nullptr;

    // The table block this paragraph belongs to, judged by its ending attributes alone; null
    // outside tables.
    const TableBlock* cell() const {
        const ParagraphStyle* style =
            ending && ending->paragraphStyle ? ending->paragraphStyle.get() : nullptr;
        return style ? style->tableBlock() : nullptr;
    }
};

// Splits the runs at line feeds, joining stretches from several runs into one paragraph where no
// line feed parts them. "a\nb\n" gives two paragraphs, "a\n\n" gives "a" and an empty one, and an
// empty text gives a single empty paragraph.
QList<Paragraph> paragraphsOf(const AttributedString& text) {
    QList<Paragraph> paragraphs(1);
    for (const AttributedString::Run& run : text.runs()) {
        qsizetype from = 0;
        // The `<=` allows one more pass after a line feed at the run's end. The paragraph just
        // opened then has ending attributes even if no run follows.
        while (from <= run.text.size()) {
            const qsizetype end = run.text.indexOf(AttributedString::kLineFeed, from);
            const QStringView part = QStringView(run.text).mid(from, end < 0 ? -1 : end - from);
            if (!part.isEmpty()) paragraphs.last().pieces.append({part, &run.attributes});
            // Overwritten by later runs of the same paragraph, so the run that holds the line feed
            // has the last word.
            paragraphs.last().ending = &run.attributes;
            if (end < 0) break;
            paragraphs.append(Paragraph{});
            from = end + 1;
        }
    }
    // The text's own last line feed opens no paragraph.
    if (paragraphs.size() > 1 && paragraphs.last().pieces.isEmpty()) paragraphs.removeLast();
    return paragraphs;
}

// Appends a text escaped for RTF; characters outside ASCII become \uN with "?" for readers
// without Unicode.
void appendEscaped(QByteArray& out, QStringView text) {
    // Goes by UTF-16 unit, so a character beyond U+FFFF becomes two escapes, one for each
    // surrogate.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            // The blank ends the control word and is swallowed by the reader; without it, letters
            // that follow would join the word.
            out += "\\tab ";
        } else if (u == '\r' || u == 0x2028) {
            out += "\\line ";
        } else if (u == 0x000C) {
            out += "\\page ";
        } else if (u == AttributedString::kAttachmentCharacter.unicode()) {
            // Pictures are left out.
        } else if (u < 0x20) {
            // Other control characters have no place in a document.
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u";
            out += QByteArray::number(qint16(u));
            out += '?';
        }
    }
}

void appendNumber(QByteArray& out, const char* control, qint64 number) {
    out += control;
    out += QByteArray::number(number);
}

// Holds the state of one document. The lists only grow, because numbers already written into the
// body refer to positions in them.
class Writer {
public:
    explicit Writer(double tableWidth)
        : tableWidth_(tableWidth) {}

    QByteArray write(const AttributedString& text) {
        const QList<Paragraph> paragraphs = paragraphsOf(text);
        QByteArray body;
        body.reserve(text.length() * 2);
        for (qsizetype i = 0; i < paragraphs.size();) {
            const TableBlock* cell = paragraphs[i].cell();
            if (!cell) {
                paragraph(body, paragraphs[i], false);
                body += "\\par\n";
                ++i;
                continue;
            }
            // The paragraphs of one table, in order: its cells, a cell being one or more paragraphs.
            const TextTable* table = cell->table.get();
            // Collects the unbroken stretch of paragraphs that share this table. A plain paragraph
            // or a different table ends it, so two tables in a row stay separate.
            qsizetype end = i;
            while (end < paragraphs.size() && paragraphs[end].cell() &&
                   paragraphs[end].cell()->table.get() == table)
                ++end;
            this->table(body, paragraphs.mid(i, end - i));
            i = end;
        }

        // Written only now, when the body has filled the font and colour lists.
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (int f = 0; f < fonts_.size(); ++f) {
            appendNumber(out, "{\\f", f);
            out += "\\fnil ";
            appendEscaped(out, fonts_[f]);
            out += ";}";
        }
        // The lone semicolon is the empty entry 0, the default colour, which puts the first listed
        // colour at 1.
        out += "}\n{\\colortbl;";
        for (const QColor& color : colors_) {
            appendNumber(out, "\\red", color.red());
            appendNumber(out, "\\green", color.green());
            appendNumber(out, "\\blue", color.blue());
            out += ';';
        }
        out += "}\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    int fontIndex(const QString& family) {
        qsizetype at = fonts_.indexOf(family);
        if (at < 0) {
            fonts_.append(family);
            at = fonts_.size() - 1;
        }
        return int(at);
    }

    // 0 is the reader's own colour.
    int colorIndex(const QColor& color) {
        // `rgb()` ignores alpha, so colours that differ only in transparency share an entry. The
        // returned number is one above the list position because entry 0 is taken.
        const QColor opaque = color.toRgb();
        for (qsizetype i = 0; i < colors_.size(); ++i)
            if (colors_[i].rgb() == opaque.rgb()) return int(i) + 1;
        colors_.append(opaque);
        return int(colors_.size());
    }

    // The family a font resolves to, asked of the font database once per font.
    int fontIndexOf(const QFont& font) {
        // Fonts with different keys, such as two sizes of a family, can resolve to the same family
        // and then share its number.
        const QString key = font.key();
        auto found = fontOfKey_.constFind(key);
        if (found == fontOfKey_.constEnd())
            found = fontOfKey_.insert(key, fontIndex(QFontInfo(font).family()));
        return *found;
    }

    // Runs of one text mostly repeat a few sets of attributes, so the last format is kept.
    const QByteArray& characterFormat(const Attributes& attributes) {
        // Compares just the two attributes the format is made from. The result refers to the
        // cache, which the next call may overwrite, so it must be copied out at once.
        if (lastFormat_ && lastFormat_->font == attributes.font &&
            lastFormat_->foregroundColor == attributes.foregroundColor)
            return lastFormatText_;
        QByteArray& out = lastFormatText_;
        // Starts from the reader's defaults, so bold or italic from earlier text can't carry over.
        out = "\\plain";
        if (attributes.font) {
            const QFont& font = *attributes.font;
            appendNumber(out, "\\f", fontIndexOf(font));
            // A font sized in pixels reports a point size of -1 and is written as 12 points. RTF
            // counts in half points, so 10.5 becomes \fs21.
            const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12;
            appendNumber(out, "\\fs", qRound(points * 2));
            if (font.bold()) out += "\\b";
            if (font.italic()) out += "\\i";
            if (font.underline()) out += "\\ul";
        } else {
            appendNumber(out, "\\f", fontIndexOf(QFont()));
            out += "\\fs24";
        }
        // A fully transparent colour is left out, which makes the text appear in the reader's
        // default colour.
        if (attributes.foregroundColor && attributes.foregroundColor->alpha() > 0)
            appendNumber(out, "\\cf", colorIndex(*attributes.foregroundColor));
        // Ends the last control word; without it, text starting with "5" after \fs24 would read as
        // \fs245.
        out += ' ';
        lastFormat_ = &attributes;
        return out;
    }

    static void paragraphFormat(QByteArray& out, const Attributes* attributes, bool inTable) {
        // Clears the paragraph settings, which RTF otherwise carries from one paragraph to the
        // next, tab stops and table membership included.
        out += "\\pard\\plain";
        const ParagraphStyle* style =
            attributes && attributes->paragraphStyle ? attributes->paragraphStyle.get() : nullptr;
        if (style) {
            switch (style->alignment) {
            case Alignment::Right:
                out += "\\qr";
                break;
            case Alignment::Center:
                out += "\\qc";
                break;
            case Alignment::Justified:
                out += "\\qj";
                break;
            case Alignment::Natural:
            case Alignment::Left:
                out += "\\ql";
                break;
            }
            if (style->tabStops) {
                for (const TabStop& stop : *style->tabStops) {
                    // The alignment word must come before the \tx it applies to; a stop without
                    // one is a left tab. A location of 100.5 points becomes \tx2010.
                    if (stop.alignment == Alignment::Right) out += "\\tqr";
                    if (stop.alignment == Alignment::Center) out += "\\tqc";
                    appendNumber(out, "\\tx", qRound(stop.location * kTwipsPerPoint));
                }
            }
        }
        if (inTable) out += "\\intbl";
        out += ' ';
    }

    // Writes the content without an end mark: the caller adds \par or \cell. The braces keep a
    // piece's format from reaching the next piece.
    void paragraph(QByteArray& out, const Paragraph& p, bool inTable) {
        paragraphFormat(out, p.ending, inTable);
        for (const Piece& piece : p.pieces) {
            out += '{';
            out += characterFormat(*piece.attributes);
            appendEscaped(out, piece.text);
            out += '}';
        }
    }

    // Points into the paragraph list given to `table`, so it must not outlive that call.
    struct Cell {
        const TableBlock* block;
        QList<const Paragraph*> paragraphs;
    };

    // One RTF row per table row. A cell spanning columns ends at its last column; one spanning
    // rows is first of a vertical merge, continued by empty merged cells in the rows below.
    void table(QByteArray& out, const QList<Paragraph>& paragraphs) {
        QList<Cell> cells;
        for (const Paragraph& p : paragraphs) {
            // Neighbouring paragraphs with the same block are one cell; a change of block starts
            // the next.
            if (cells.isEmpty() || cells.last().block != p.cell()) cells.append(Cell{p.cell(), {}});
            cells.last().paragraphs.append(&p);
        }
        // At least one column, so that the edges below are never empty and the clamp to the last
        // column has a valid range.
        const int columns = std::max(1, cells.first().block->table->numberOfColumns);

        // Column widths: a cell of one column with an absolute width sets its column; the others
        // share what is left.
        QList<double> widths(columns, 0);
        // If several cells set the same column, the last one wins. Spanning cells are passed over,
        // as their width doesn't say how it divides among columns.
        for (const Cell& cell : cells) {
            const auto& w = cell.block->width;
            if (cell.block->columnSpan == 1 && w && w->unit == TextBlock::Unit::Absolute && w->value > 0 &&
                cell.block->startingColumn < columns)
                widths[cell.block->startingColumn] = w->value;
        }
        double fixed = 0;
        int free = 0;
        for (double w : widths) {
            fixed += w;
            free += w == 0;
        }
        // With a table width of 523 and three columns, one fixed at 123, the other two get 200
        // each. The floor of 20 points keeps columns usable when fixed widths use up the room,
        // even though the table then grows wider than asked.
        const double share = free ? std::max(20.0, (tableWidth_ - fixed) / free) : 0;
        QList<int> rightEdges;
        double edge = 0;
        for (double w : widths) {
            edge += w == 0 ? share : w;
            // Rounds the running sum, not the single widths, so rounding errors don't add up
            // across columns. The widths 123, 200 and 200 give edges at 2460, 6460 and 10460.
            rightEdges.append(qRound(edge * kTwipsPerPoint));
        }

        QMap<int, QList<const Cell*>> rows;
        int lastRow = 0;
        for (const Cell& cell : cells) {
            rows[cell.block->startingRow].append(&cell);
            // Counts the rows a cell reaches down to: one starting in row 1 with a span of 3 makes
            // row 3 the last, even if no cell starts there.
            lastRow = std::max(lastRow, cell.block->startingRow + std::max(1, cell.block->rowSpan) - 1);
        }
        for (int row = 0; row <= lastRow; ++row) {
            struct Slot {
                const Cell* cell; // null: continues a cell from above
                int start, span;
                bool mergeFirst;
            };
            QList<Slot> rowCells;
            for (const Cell* cell : rows.value(row))
                rowCells.append({cell, cell->block->startingColumn, std::max(1, cell->block->columnSpan),
                                 cell->block->rowSpan > 1});
            for (const Cell& cell : cells) {
                const TableBlock* b = cell.block;
                // True for the rows below the first that the cell covers: starting in row 1 with a
                // span of 3, rows 2 and 3.
                if (b->startingRow < row && b->startingRow + b->rowSpan > row)
                    rowCells.append({nullptr, b->startingColumn, std::max(1, b->columnSpan), false});
            }
            // A row that no cell starts in or reaches into is left out.
            if (rowCells.isEmpty()) continue;
            // RTF lists a row's cells from left to right with growing right edges, but the
            // continued cells were appended after the others.
            std::stable_sort(rowCells.begin(), rowCells.end(),
                             [](const Slot& a, const Slot& b) { return a.start < b.start; });

            out += "\\trowd\\trgaph40";
            // The row's cell definitions come first, then the contents in the same order; readers
            // match them by position. Merge flags must precede the \cellx that closes their
            // definition.
            for (const Slot& slot : rowCells) {
                if (slot.mergeFirst) out += "\\clvmgf";
                if (!slot.cell) out += "\\clvmrg";
                // A span running past the table stops at the last column: start 1 with span 5 in
                // three columns gives 5, clamped to 2.
                const int last = std::clamp(slot.start + slot.span - 1, 0, columns - 1);
                appendNumber(out, "\\cellx", rightEdges[last]);
            }
            out += '\n';
            for (const Slot& slot : rowCells) {
                if (!slot.cell) {
                    // A merged cell still needs its \cell, or the contents after it would slip one
                    // column to the left.
                    out += "\\pard\\intbl \\cell\n";
                    continue;
                }
                const QList<const Paragraph*>& ps = slot.cell->paragraphs;
                for (qsizetype i = 0; i < ps.size(); ++i) {
                    // A copy, so the blank can be dropped without touching the caller's paragraph;
                    // the ending attributes stay and still set the alignment.
                    Paragraph trimmed = *ps[i];
                    // A cell's lone blank stands for no text.
                    if (trimmed.pieces.size() == 1 && trimmed.pieces.first().text == QStringLiteral(" "))
                        trimmed.pieces.clear();
                    paragraph(out, trimmed, true);
                    // The last paragraph is closed by \cell alone; a \par before it would add an
                    // empty line to the cell.
                    out += i + 1 < ps.size() ? "\\par\n" : "\\cell\n";
                }
            }
            out += "\\row\n";
        }
        // Leaves table mode, so that what follows isn't taken for another cell.
        out += "\\pard\n";
    }

    double tableWidth_;
    QStringList fonts_;
    QHash<QString, int> fontOfKey_;
    QList<QColor> colors_;
    // Points into the text being written, which outlives the `Writer`; null until the first format
    // is made.
    const Attributes* lastFormat_ = nullptr;
    QByteArray lastFormatText_;
};

} // namespace

RtfWriter::RtfWriter(double tableWidth)
    : tableWidth_(tableWidth) {}

QByteArray RtfWriter::write(const AttributedString& text) const {
    // A new `Writer` each time, so no fonts or colours of an earlier text end up in this document.
    return Writer(tableWidth_).write(text);
}

} // namespace kit::text
