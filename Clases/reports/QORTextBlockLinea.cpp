/*
 * Paints a rule 0.25 high over the block's full width, starting 0.125 above the middle of the
 * frame so that it straddles the centre.
 */
#include "reports/QORTextBlockLinea.h"

#include <QPainter>

QORTextBlockLinea::QORTextBlockLinea(const kit::text::TextBlock& archivado)
    : kit::text::TextBlock(archivado) {
    height = Dimension{grosorLinea, Unit::Absolute};
    width = Dimension{100, Unit::Percentage};
}

void QORTextBlockLinea::drawBackground(QPainter& painter, const QRectF& frame) const {
    painter.fillRect(QRectF(frame.x(), frame.y() + frame.height() / 2 - 0.125, frame.width(), 0.25),
                     colorLinea);
}
