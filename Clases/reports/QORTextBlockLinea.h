#pragma once

#include "kit/text/ParagraphStyle.h"

#include <QColor>

// A text block that draws a thin horizontal rule across itself, centred vertically. It is only ever
// made from archived text, and is always 0.25 points high and as wide as what contains it.
class QORTextBlockLinea : public kit::text::TextBlock {
public:
    explicit QORTextBlockLinea(const kit::text::TextBlock& archivado);

    const QColor colorLinea = Qt::black;
    const double grosorLinea = 0.25;

    void drawBackground(QPainter& painter, const QRectF& frame) const override;
};
