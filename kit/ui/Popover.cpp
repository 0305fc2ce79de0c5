/*
 * Puts a controller's view into a popup frame and stands that frame against one edge of a
 * rectangle, in global coordinates. Showing first settles the frame's size from the content, then
 * tries the preferred edge, then the opposite one, and last pushes the result onto the screen.
 */
#include "kit/ui/Popover.h"

#include <QHideEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace kit::ui {

namespace {

Qt::Edge opposite(Qt::Edge edge) {
    switch (edge) {
    case Qt::TopEdge:
        return Qt::BottomEdge;
    case Qt::BottomEdge:
        return Qt::TopEdge;
    case Qt::LeftEdge:
        return Qt::RightEdge;
    case Qt::RightEdge:
        break;
    }
    return Qt::LeftEdge;
}

// Where a panel of `size` stands on `edge` of `target`, centred along that edge.
QRect besides(const QRect& target, const QSize& size, Qt::Edge edge) {
    const QPoint centre = target.center();
    switch (edge) {
    case Qt::TopEdge:
        return QRect(QPoint(centre.x() - size.width() / 2, target.top() - size.height()), size);
    case Qt::BottomEdge:
        // bottom() is the last row inside the rectangle, hence the + 1: a target with top 100 and
        // height 20 has bottom 119, and the panel starts at 120.
        return QRect(QPoint(centre.x() - size.width() / 2, target.bottom() + 1), size);
    case Qt::LeftEdge:
        return QRect(QPoint(target.left() - size.width(), centre.y() - size.height() / 2), size);
    case Qt::RightEdge:
        break;
    }
    return QRect(QPoint(target.right() + 1, centre.y() - size.height() / 2), size);
}

// Moves `frame` inside `screen` as far as it fits.
QRect keptOn(QRect frame, const QRect& screen) {
    // For a frame wider than the screen the upper bound would fall below the lower one; qMax makes
    // both the left edge, so the right side overflows.
    frame.moveLeft(
        qBound(screen.left(), frame.left(), qMax(screen.left(), screen.right() - frame.width() + 1)));
    frame.moveTop(
        qBound(screen.top(), frame.top(), qMax(screen.top(), screen.bottom() - frame.height() + 1)));
    return frame;
}

} // namespace

Popover::Popover(QWidget* parent)
    : QFrame(parent, Qt::Popup) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
}

void Popover::setContentViewController(std::unique_ptr<ViewController> controller) {
    content_ = std::move(controller);
}

void Popover::showRelativeToRect(const QRect& rect, QWidget* view, Qt::Edge preferredEdge) {
    if (!view) return;
    // Must come first: the placement below uses size(), which the content decides.
    placeContent();
    const QRect target(view->mapToGlobal(rect.topLeft()), rect.size());
    const QRect screen = view->screen()->availableGeometry();
    QRect frame = besides(target, size(), preferredEdge);
    if (!screen.contains(frame)) {
        const QRect other = besides(target, size(), opposite(preferredEdge));
        // The opposite side wins only when the whole frame fits there; otherwise the preferred
        // side stays and keptOn may push the frame over the target.
        if (screen.contains(other)) frame = other;
    }
    setGeometry(keptOn(frame, screen));
    show();
}

void Popover::performClose() {
    close();
}

void Popover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // A spontaneous hide comes from the window system and does not count as closing.
    if (!event->spontaneous()) emit closed();
}

// The content keeps at least the size its form was designed with.
void Popover::placeContent() {
    QWidget* contentView = content_ ? content_->view() : nullptr;
    if (!contentView || contentView->parentWidget() == this) return;
    // Read before the layout takes over the view's geometry.
    const QSize designed = contentView->size();
    layout()->addWidget(contentView);
    resize(sizeHint().expandedTo(designed.grownBy(contentsMargins() + layout()->contentsMargins())));
}

} // namespace kit::ui
