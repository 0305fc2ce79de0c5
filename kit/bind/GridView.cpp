/*
 * Lays out an array controller's arranged objects as rows of equal cells that scroll vertically,
 * and leaves the drawing of a cell to the cell painter. Scroll range, painting and hit testing all
 * rest on the same column count and cell size, so a setter that changes the geometry updates the
 * range and repaints. Clicks, keys and reloads end in setSelectionIndexes, which keeps selection_
 * sorted, unique and within range and signals real changes. Drops are left to the drop handler.
 */
#include "kit/bind/GridView.h"

#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"

#include <QApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace kit::bind {

GridView::GridView(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The number of columns adapts to the width, so there is no sideways scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
}

GridView::~GridView() = default;

void GridView::setController(controllers::ArrayController* controller) {
    controller_ = controller;
    reloadData();
}

void GridView::reloadData() {
    // The new objects come first: the scroll range and the check of the selection below both
    // depend on their number.
    objects_ = controller_ ? controller_->arrangedObjects() : data::ObjectList();
    followContext();
    updateScrollRange();
    viewport()->update();
    // The indexes of before may name other objects now, or none: the controller's selection is the
    // one that holds for its arranged objects, and passing on anything else would overwrite it.
    setSelectionIndexes(controller_ ? controller_->selectionIndexes() : QList<int>{});
}

// A cell shows values of its record and of records it leads to (an artwork's author): any change of
// a record repaints the cells in sight, which is all a repaint draws.
void GridView::followContext() {
    data::Context* context = controller_ ? controller_->managedObjectContext() : nullptr;
    if (context == watchedContext_) return;
    // The former context is let go first, so its changes no longer repaint this grid.
    disconnect(contextWatch_);
    watchedContext_ = context;
    if (context)
        contextWatch_ =
            connect(context, &data::Context::objectsUpdated, viewport(), [this] { viewport()->update(); });
}

data::Object* GridView::objectAt(int index) const {
    return index >= 0 && index < objects_.size() ? objects_.at(index) : nullptr;
}

void GridView::setCellPainter(GridCellPainter* painter) {
    painter_ = painter;
    viewport()->update();
}

void GridView::setItemSize(const QSize& size) {
    // Refusing an empty size keeps a zero width or height out of the divisions in indexAt and
    // paintEvent.
    if (size == itemSize_ || size.isEmpty()) return;
    itemSize_ = size;
    updateScrollRange();
    viewport()->update();
}

void GridView::setMinimumInteritemSpacing(int spacing) {
    interitemSpacing_ = std::max(0, spacing);
    updateScrollRange();
    viewport()->update();
}

void GridView::setMinimumLineSpacing(int spacing) {
    lineSpacing_ = std::max(0, spacing);
    updateScrollRange();
    viewport()->update();
}

void GridView::setSectionInset(const QMargins& inset) {
    if (inset == sectionInset_) return;
    sectionInset_ = inset;
    updateScrollRange();
    viewport()->update();
}

// As many whole cells as fit between the insets, and always one, however narrow the grid.
int GridView::columnCount() const {
    // The last cell of a row needs no gap after it, so one spacing is added to the room. With
    // width 340, insets of 10, cells of 100 and spacing 10, room is 330 and 330 / 110 gives 3
    // columns; without the addition it would be 2.
    const int room = viewport()->width() - sectionInset_.left() - sectionInset_.right() + interitemSpacing_;
    return std::max(1, room / std::max(1, itemSize_.width() + interitemSpacing_));
}

int GridView::rowCount() const {
    const int columns = columnCount();
    // Rounds up: 7 items in 3 columns take 3 rows, and no items take none.
    return (numberOfItems() + columns - 1) / columns;
}

// The rectangle is in viewport coordinates, so it moves with scrolling. An index out of range
// gives an empty one, which indexAt and scrollToItem rely on. In 3 columns, index 4 is column 1 of
// row 1.
QRect GridView::visualRect(int index) const {
    if (index < 0 || index >= numberOfItems()) return {};
    const int columns = columnCount();
    const int x = sectionInset_.left() + (index % columns) * (itemSize_.width() + interitemSpacing_);
    const int y = sectionInset_.top() + (index / columns) * (itemSize_.height() + lineSpacing_);
    return QRect(QPoint(x, y - verticalScrollBar()->value()), itemSize_);
}

int GridView::indexAt(const QPoint& point) const {
    const int columns = columnCount();
    const int x = point.x() - sectionInset_.left();
    const int y = point.y() + verticalScrollBar()->value() - sectionInset_.top();
    // Integer division rounds towards zero, so a point just left of or above the cells would
    // otherwise count as column or row 0.
    if (x < 0 || y < 0) return -1;
    const int column = x / (itemSize_.width() + interitemSpacing_);
    const int row = y / (itemSize_.height() + lineSpacing_);
    // Without this, a point right of the last column would be taken for an item of the next row.
    if (column >= columns) return -1;
    const int index = row * columns + column;
    // The rectangle test also rules out the gaps between cells and the empty places after the last
    // item.
    return visualRect(index).contains(point) ? index : -1;
}

void GridView::setSelectionIndexes(QList<int> indexes) {
    // The order is needed by std::unique here and by the binary search in paintEvent.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.removeIf([this](int i) { return i < 0 || i >= numberOfItems(); });
    // Setting the same selection again emits nothing, so a listener that passes it back causes no
    // endless round.
    if (indexes == selection_) return;
    selection_ = indexes;
    // A range must start from a selected item, so an anchor that was dropped moves to the first
    // one left.
    if (!selection_.isEmpty() && !selection_.contains(anchor_)) anchor_ = selection_.first();
    viewport()->update();
    emit selectionIndexesChanged();
}

void GridView::scrollToItem(int index) {
    const QRect rect = visualRect(index);
    if (rect.isEmpty()) return;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls only as far as needed, plus the inset: at scroll value 300, a cell whose top is at
    // -50 with an inset of 10 gives 240, and the cell then stands at 10.
    if (rect.top() < 0)
        bar->setValue(bar->value() + rect.top() - sectionInset_.top());
    else if (rect.bottom() > viewport()->height())
        bar->setValue(bar->value() + rect.bottom() - viewport()->height() + sectionInset_.bottom());
}

void GridView::setVerticalScrollElasticity(bool allowed) {
    elasticity_ = allowed;
    // Hiding the bar leaves its range in place, so scrollToItem still works.
    setVerticalScrollBarPolicy(allowed ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void GridView::updateScrollRange() {
    const int rows = rowCount();
    // Three rows of 80 with spacing 10 and insets of 10 make 10 + 240 + 20 + 10 = 280; in a
    // viewport of 200 the range ends at 80. No rows are a case apart, since rows - 1 would be
    // negative.
    const int content = rows == 0 ? 0
                                  : sectionInset_.top() + rows * itemSize_.height() +
                                        (rows - 1) * lineSpacing_ + sectionInset_.bottom();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, content - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(std::max(1, itemSize_.height() / 4));
}

void GridView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!painter_ || numberOfItems() == 0) return;
    const int columns = columnCount();
    const int rowHeight = itemSize_.height() + lineSpacing_;
    const int top = verticalScrollBar()->value() - sectionInset_.top();
    // Only rows in sight are visited, however many objects there are. With a row height of 90, top
    // 90 and a viewport of 200, rows 1 to 3 are drawn; in 3 columns these are indexes 3 to 11, cut
    // at the last item.
    const int firstRow = std::max(0, top / rowHeight);
    const int lastRow = std::max(0, (top + viewport()->height()) / rowHeight);
    const int first = firstRow * columns;
    const int last = std::min(numberOfItems() - 1, (lastRow + 1) * columns - 1);
    for (int index = first; index <= last; ++index) {
        const QRect cell = visualRect(index);
        if (!cell.intersects(viewport()->rect())) continue;
        // Saved and restored around each cell, so a pen or clip set for one does not carry over to
        // the next.
        painter.save();
        painter_->paintCell(&painter, cell, objects_.at(index),
                            std::binary_search(selection_.begin(), selection_.end(), index), this);
        painter.restore();
    }
}

void GridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    emit frameChanged();
}

void GridView::scrollContentsBy(int, int) {
    // Cells are not widgets that could be moved; their places follow from the scroll value, so a
    // repaint is enough.
    viewport()->update();
}

void GridView::mousePressEvent(QMouseEvent* event) {
    // A press soon after a double click is the third click.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool third = now - lastDoubleClick_ <= QApplication::doubleClickInterval();
    press(event, third ? 3 : 1);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    lastDoubleClick_ = QDateTime::currentMSecsSinceEpoch();
    press(event, 2);
}

void GridView::press(QMouseEvent* event, int clickCount) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const int index = indexAt(event->position().toPoint());
    // The cell painter sees the click first; when it takes it, the selection and the anchor stay
    // as they are.
    if (painter_ && index >= 0 && painter_->mouseDown(this, index, clickCount)) return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (index < 0) {
        if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier))) setSelectionIndexes({});
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        QList<int> indexes = selection_;
        if (indexes.contains(index))
            indexes.removeAll(index);
        else
            indexes << index;
        anchor_ = index;
        setSelectionIndexes(indexes);
    } else if ((modifiers & Qt::ShiftModifier) && anchor_ >= 0) {
        // The anchor stays, so further Shift clicks span from the same item: with anchor 2, a
        // click on 5 selects 2 to 5, and then one on 0 selects 0 to 2.
        QList<int> indexes;
        for (int i = std::min(anchor_, index); i <= std::max(anchor_, index); ++i)
            indexes << i;
        setSelectionIndexes(indexes);
    } else {
        anchor_ = index;
        setSelectionIndexes({index});
    }
}

void GridView::keyPressEvent(QKeyEvent* event) {
    const int columns = columnCount();
    // The selection is sorted, so keys move from its highest index. With nothing selected, -1
    // makes Right go to item 0.
    const int current = selection_.isEmpty() ? -1 : selection_.last();
    int next = current;
    switch (event->key()) {
    case Qt::Key_Left:
        next = current - 1;
        break;
    case Qt::Key_Right:
        next = current + 1;
        break;
    case Qt::Key_Up:
        next = current - columns;
        break;
    case Qt::Key_Down:
        next = current < 0 ? 0 : current + columns;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = numberOfItems() - 1;
        break;
    default:
        return QAbstractScrollArea::keyPressEvent(event);
    }
    // A move past either end does nothing: with 7 items in 3 columns, Down from item 5 would be 8,
    // and the selection stays.
    if (next < 0 || next >= numberOfItems()) return;
    anchor_ = next;
    setSelectionIndexes({next});
    scrollToItem(next);
}

Qt::DropAction GridView::validate(const QMimeData* data, QObject* source) {
    return dropHandler_ && data ? dropHandler_->validateDrop(this, data, source) : Qt::IgnoreAction;
}

// The whole viewport takes drops, an empty grid included.
void GridView::dragEnterEvent(QDragEnterEvent* event) {
    const Qt::DropAction action = validate(event->mimeData(), event->source());
    if (action == Qt::IgnoreAction) return event->ignore();
    event->setDropAction(action);
    event->accept();
}

void GridView::dragMoveEvent(QDragMoveEvent* event) {
    const Qt::DropAction action = validate(event->mimeData(), event->source());
    if (action == Qt::IgnoreAction) return event->ignore();
    event->setDropAction(action);
    event->accept(viewport()->rect());
}

void GridView::dropEvent(QDropEvent* event) {
    // validate runs again for the drop itself, and its answer also ensures that dropHandler_ is
    // set before it is used.
    if (validate(event->mimeData(), event->source()) == Qt::IgnoreAction ||
        !dropHandler_->acceptDrop(this, event->mimeData(), event->source()))
        return event->ignore();
    // Reported as a copy whatever validate answered, so a source that offered a move is not told
    // that its data moved.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace kit::bind
