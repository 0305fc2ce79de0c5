/*
 * Draws a block's picture fitted inside its frame, and nothing when there is no picture or the
 * fitted rectangle is empty.
 */
#include "reports/QORTextBlockImagen.h"

#include <QPainter>

QORTextBlockImagen::QORTextBlockImagen(const kit::text::TextBlock&) {}

void QORTextBlockImagen::drawBackground(QPainter& painter, const QRectF& frame) const {
    if (!imagen) return;
    const QRectF ajuste = kit::text::fittedRect(imagen->size(), frame.size());
    if (ajuste.isEmpty()) return;
    imagen->draw(painter, kit::text::integral(ajuste.translated(frame.topLeft())));
}
