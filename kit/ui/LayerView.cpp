/*
 * Keeps one image and paints it into the rectangle that contentsRect works out afresh from the
 * current widget size.
 */
#include "kit/ui/LayerView.h"

#include <QPainter>

namespace kit::ui {

LayerView::LayerView(QWidget* parent)
    : QWidget(parent) {}

void LayerView::setContents(const QImage& contents) {
    contents_ = contents;
    update();
}

QRect LayerView::contentsRect() const {
    if (contents_.isNull()) return {};
    // A 200 by 100 image in a 300 by 300 view is fitted to 300 by 150 and placed at (0, 75).
    const QSize fitted = contents_.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void LayerView::paintEvent(QPaintEvent*) {
    if (contents_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(contentsRect(), contents_);
}

} // namespace kit::ui
