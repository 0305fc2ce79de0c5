#pragma once

#include "kit/text/ParagraphStyle.h"
#include "kit/text/TextImage.h"

#include <optional>

// A text block that draws a picture, fitted and centred, behind its text. It is only ever made
// from archived text; the archived contents of the block are not read.
class QORTextBlockImagen : public kit::text::TextBlock {
public:
    explicit QORTextBlockImagen(const kit::text::TextBlock& archivado);

    std::optional<kit::text::Image> imagen;

    void drawBackground(QPainter& painter, const QRectF& frame) const override;
};
