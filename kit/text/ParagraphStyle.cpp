/*
 * Paints a block's plain background and finds a paragraph's innermost table cell, searching the
 * blocks from the back because they are listed outermost first.
 */
#include "kit/text/ParagraphStyle.h"

#include <QPainter>

namespace kit::text {

void TextBlock::drawBackground(QPainter& painter, const QRectF& frame) const {
    if (backgroundColor.alpha() == 0) return;
    painter.fillRect(frame, backgroundColor);
}

const TableBlock* ParagraphStyle::tableBlock() const {
    for (auto it = textBlocks.crbegin(); it != textBlocks.crend(); ++it)
        if (const auto* cell = dynamic_cast<const TableBlock*>(it->get())) return cell;
    return nullptr;
}

} // namespace kit::text
