#pragma once

#include "kit/text/AttributedString.h"

#include <QFont>
#include <QRectF>
#include <QTextFormat>

#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QTextDocument;

namespace kit::text {

// The device text is laid out on: 72 dots per inch, so that one unit of layout is one point on
// any printer; drawing scales it to the printer's resolution.
QPaintDevice* pointDevice();

// The font of text that names none: the application's family at 12 points.
QFont defaultFont();

// A block format property: the block starts a new page (the text before it ended in a form feed).
inline constexpr int kStartsPageProperty = QTextFormat::UserProperty + 1;

// The text as a document laid out `width` points wide on the point device, in design metrics,
// with no document margin. Paragraphs of one table cell make one cell, the cells of one table one
// table; a carriage return becomes a line separator; pictures are embedded at no more than 300
// dots per inch of their size.
std::unique_ptr<QTextDocument> makeDocument(const AttributedString& text, double width);
// The same text as documents of at most about `rowsPerPiece` rows of a table each: a longer table
// is cut between rows, and each piece after the first begins with the last row of the piece
// before, which shows where its own rows lie below that piece.
std::vector<std::unique_ptr<QTextDocument>> makeDocumentPieces(const AttributedString& text, double width,
                                                               int rowsPerPiece);

// The size the text takes laid out `width` points wide.
QSizeF boundingSize(const AttributedString& text, double width);
// Draws the text laid out in `rect`'s width from its top-left corner, clipped to `rect`.
void drawText(QPainter& painter, const AttributedString& text, const QRectF& rect);

} // namespace kit::text
