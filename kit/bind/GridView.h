#pragma once

#include "kit/data/Object.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSize>

class QMimeData;

namespace kit::controllers {
class ArrayController;
}
namespace kit::data {
class Context;
}

namespace kit::bind {

class GridView;

// Paints the cells of a grid: the grid makes no widget per record, it asks the painter for the
// cells it shows, so a grid of many records costs what its visible cells cost.
class GridCellPainter {
public:
    virtual ~GridCellPainter() = default;
    virtual void paintCell(QPainter* painter, const QRect& cell, data::Object* object, bool selected,
                           GridView* grid) = 0;
    // A press on a cell, with its click count (1, 2, 3 ...). True when the painter took it, so the
    // grid does not select.
    virtual bool mouseDown(GridView*, int /*index*/, int /*clickCount*/) { return false; }
};

// Decides on what is dragged over and dropped on a grid, anywhere in its viewport.
class GridDropHandler {
public:
    virtual ~GridDropHandler() = default;
    // Qt::CopyAction to accept, Qt::IgnoreAction to refuse; `source` is the drag's source widget,
    // null when the drag comes from another program.
    virtual Qt::DropAction validateDrop(GridView* grid, const QMimeData* data, QObject* source) = 0;
    virtual bool acceptDrop(GridView* grid, const QMimeData* data, QObject* source) = 0;
};

// A grid of the arranged objects of an array controller, as of the last reloadData(): cells of one
// size in rows, left to right, with the section inset around them and at least the inter-item
// spacing between them. The selection is a list of item indexes, changed by clicks and arrow keys.
// The cells in sight repaint when a record of the controller's context changes.
class GridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    controllers::ArrayController* controller() const { return controller_; }
    void setController(controllers::ArrayController* controller);
    // Reads the controller's arranged objects again and repaints; the selection becomes the
    // controller's.
    void reloadData();
    int numberOfItems() const { return int(objects_.size()); }
    data::Object* objectAt(int index) const;

    void setCellPainter(GridCellPainter* painter);
    void setDropHandler(GridDropHandler* handler) { dropHandler_ = handler; }

    // The flow layout.
    QSize itemSize() const { return itemSize_; }
    void setItemSize(const QSize& size);
    int minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(int spacing);
    int minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(int spacing);
    QMargins sectionInset() const { return sectionInset_; }
    void setSectionInset(const QMargins& inset);
    int columnCount() const;
    // A cell's rectangle in the viewport; empty for an index out of range.
    QRect visualRect(int index) const;
    int indexAt(const QPoint& viewportPoint) const; // -1 for none

    QList<int> selectionIndexes() const { return selection_; }
    // Out-of-range indexes are dropped; tells selectionIndexesChanged only when it changed.
    void setSelectionIndexes(QList<int> indexes);
    void scrollToItem(int index);

    // Whether the grid scrolls past its content; off, an empty grid shows no scroll bar.
    bool verticalScrollElasticity() const { return elasticity_; }
    void setVerticalScrollElasticity(bool allowed);

signals:
    void selectionIndexesChanged();
    // The viewport's size changed: the owner may lay the columns out again.
    void frameChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRange();
    int rowCount() const;
    void press(QMouseEvent* event, int clickCount);
    Qt::DropAction validate(const QMimeData* data, QObject* source);
    void followContext();

    QPointer<controllers::ArrayController> controller_;
    data::ObjectList objects_;
    QPointer<data::Context> watchedContext_;
    QMetaObject::Connection contextWatch_;
    GridCellPainter* painter_ = nullptr;
    GridDropHandler* dropHandler_ = nullptr;
    QSize itemSize_{150, 150};
    int interitemSpacing_ = 10;
    int lineSpacing_ = 10;
    QMargins sectionInset_;
    QList<int> selection_;
    int anchor_ = -1;
    bool elasticity_ = true;
    qint64 lastDoubleClick_ = 0;
};

} // namespace kit::bind
