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

// Moves `frame` inside `area` as far as it fits.
QRect keptOn(QRect frame, const QRect& area) {
    frame.moveLeft(qBound(area.left(), frame.left(), qMax(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() - frame.height() + 1)));
    return frame;
}

// The part of `screen` that lies wholly on `edge`'s side of `target`.
QRect roomOn(const QRect& target, const QRect& screen, Qt::Edge edge) {
    QRect room = screen;
    switch (edge) {
    case Qt::TopEdge:
        room.setBottom(target.top() - 1);
        break;
    case Qt::BottomEdge:
        room.setTop(target.bottom() + 1);
        break;
    case Qt::LeftEdge:
        room.setRight(target.left() - 1);
        break;
    case Qt::RightEdge:
        room.setLeft(target.right() + 1);
        break;
    }
    return room.isValid() ? room : QRect();
}

Qt::Edge turned(Qt::Edge edge) {
    return edge == Qt::TopEdge || edge == Qt::BottomEdge ? Qt::RightEdge : Qt::BottomEdge;
}

// Where a panel of `size` stands beside `target` and inside `screen`, never over the target (so
// that the next click on the control that opened it reaches the control): on the preferred side,
// else the opposite one, else across; where no side takes the whole panel, on the roomiest side,
// shrunk to it.
QRect placedBeside(const QRect& target, const QSize& size, const QRect& screen, Qt::Edge preferred) {
    const Qt::Edge sides[] = {preferred, opposite(preferred), turned(preferred), opposite(turned(preferred))};
    for (Qt::Edge side : sides) {
        const QRect room = roomOn(target, screen, side);
        if (room.width() >= size.width() && room.height() >= size.height())
            return keptOn(besides(target, size, side), room);
    }
    Qt::Edge roomiest = preferred;
    qint64 largest = -1;
    for (Qt::Edge side : sides) {
        const QRect room = roomOn(target, screen, side);
        const qint64 shown = qint64(qMin(room.width(), size.width())) * qMin(room.height(), size.height());
        if (shown > largest) {
            largest = shown;
            roomiest = side;
        }
    }
    const QRect room = roomOn(target, screen, roomiest);
    if (room.isEmpty()) return keptOn(QRect(target.topLeft(), size), screen);
    return keptOn(besides(target, size.boundedTo(room.size()), roomiest), room);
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
    placeContent();
    const QRect target(view->mapToGlobal(rect.topLeft()), rect.size());
    const QRect screen = view->screen()->availableGeometry();
    // The content may have grown since the last showing (longer names in its columns).
    const QSize wanted = sizeHint().expandedTo(designed_).boundedTo(screen.size());
    setGeometry(placedBeside(target, wanted, screen, preferredEdge));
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
    designed_ = contentView->size().grownBy(contentsMargins() + layout()->contentsMargins());
    layout()->addWidget(contentView);
}

} // namespace kit::ui
