/*
 * Draws one page at a time into an image that repaints reuse. The page count comes from a callback
 * that runs only when the first paint or page change needs it, or when updatePreview is called. A
 * new layout, another page or a resize empties the image, and paintEvent fills it again. Each
 * layout and each actual page change emits pageShown.
 */
#include "kit/ui/PagePreview.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace kit::ui {

namespace {

constexpr int kMargin = 12;

} // namespace

// The printer is held by reference and must outlive the widget. Nothing is counted here, so a
// listener can connect before the first pageShown.
PagePreview::PagePreview(QPrinter& printer, PageCounter countPages, PageDrawer drawPage, QWidget* parent)
    : QWidget(parent)
    , printer_(printer)
    , countPages_(std::move(countPages))
    , drawPage_(std::move(drawPage)) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 200);
}

void PagePreview::updatePreview() {
    // Set before the callback and the signal, so that a slot calling setCurrentPage does not start
    // another layout.
    laidOut_ = true;
    pageCount_ = std::max(0, countPages_());
    // Page 9 becomes 4 when the new layout has four pages, the initial 0 becomes 1, and an empty
    // document gives 0.
    currentPage_ = pageCount_ > 0 ? std::clamp(currentPage_, 1, pageCount_) : 0;
    shown_ = QImage();
    update();
    emit pageShown(currentPage_, pageCount_);
}

void PagePreview::setCurrentPage(int page) {
    // Without a layout the count is still 0, and any requested page would be turned into 0.
    if (!laidOut_) updatePreview();
    const int wanted = pageCount_ > 0 ? std::clamp(page, 1, pageCount_) : 0;
    if (wanted == currentPage_) return;
    currentPage_ = wanted;
    shown_ = QImage();
    update();
    emit pageShown(currentPage_, pageCount_);
}

// Where the paper goes: as large as fits, in its proportions, centred.
QRect PagePreview::paperRect() const {
    const QSizeF paper = printer_.pageLayout().fullRect(QPageLayout::Point).size();
    const QRect room = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (paper.isEmpty() || room.isEmpty()) return {};
    // A4 paper of 595 by 842 points in a room of 376 by 476 becomes 336 by 476.
    const QSize fitted = paper.scaled(QSizeF(room.size()), Qt::KeepAspectRatio).toSize();
    return QRect(room.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
}

void PagePreview::paintEvent(QPaintEvent*) {
    if (!laidOut_) updatePreview();
    QPainter painter(this);
    painter.fillRect(rect(), palette().dark());
    const QRect paper = paperRect();
    if (paper.isEmpty() || currentPage_ < 1) return;
    const qreal ratio = devicePixelRatioF();
    // The size is compared in device pixels, so a move to a screen with another pixel ratio also
    // redraws the page.
    if (shown_.isNull() || shown_.size() != paper.size() * ratio) {
        shown_ = QImage(paper.size() * ratio, QImage::Format_RGB32);
        shown_.setDevicePixelRatio(ratio);
        shown_.fill(Qt::white);
        // This painter must end with the block, before the image is drawn on the widget. The scale
        // maps points to the paper's width: 336 / 595 is about 0.56.
        QPainter page(&shown_);
        page.setRenderHint(QPainter::Antialiasing);
        page.setRenderHint(QPainter::TextAntialiasing);
        const double scale = paper.width() / printer_.pageLayout().fullRect(QPageLayout::Point).width();
        page.scale(scale, scale);
        drawPage_(page, currentPage_);
    }
    painter.drawImage(paper.topLeft(), shown_);
    painter.setPen(palette().shadow().color());
    // A one-pixel outline reaches one pixel past the rectangle's size, hence the -1.
    painter.drawRect(paper.adjusted(0, 0, -1, -1));
}

void PagePreview::resizeEvent(QResizeEvent* event) {
    shown_ = QImage();
    QWidget::resizeEvent(event);
}

void PagePreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
        setCurrentPage(currentPage_ + 1);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        setCurrentPage(currentPage_ - 1);
        break;
    case Qt::Key_Home:
        setCurrentPage(1);
        break;
    case Qt::Key_End:
        setCurrentPage(pageCount_);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace kit::ui
