#include "kit/ui/ColumnFitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace kit::ui {

ColumnFitter::ColumnFitter(QTableView* view, QList<int> nameColumns)
    : QObject(view)
    , view_(view)
    , table_(view)
    , viewport_(view->viewport())
    , nameColumns_(std::move(nameColumns)) {
    QHeaderView* header = view->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    // Rows come and go and their texts change; one fit after the event covers a burst of them.
    if (QAbstractItemModel* model = view->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::fitSoon);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::fitSoon);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ColumnFitter::fitSoon);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::fitSoon);
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::fitSoon);
    }
    fitSoon();
}

// Compared as plain objects: events also come while the table is being destroyed.
bool ColumnFitter::eventFilter(QObject* watched, QEvent* event) {
    const bool shown = watched == table_ && event->type() == QEvent::Show;
    const bool resized = watched == viewport_ && event->type() == QEvent::Resize;
    if (shown || resized) fitSoon();
    return QObject::eventFilter(watched, event);
}

void ColumnFitter::fitSoon() {
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        fit();
    });
}

void ColumnFitter::fit() {
    // A hidden table would be measured over all its rows, not the ones in sight.
    if (!view_ || !view_->isVisible() || !view_->model()) return;
    const QAbstractItemView* cells = view_; // QTableView hides the measure that its base offers
    QHeaderView* header = view_->horizontalHeader();
    QList<int> widths(header->count(), 0);
    int total = 0;
    int names = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        widths[column] = std::max(cells->sizeHintForColumn(column), header->sectionSizeHint(column));
        total += widths[column];
        if (nameColumns_.contains(column)) ++names;
    }
    int spare = view_->viewport()->width() - total;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        int width = widths[column];
        if (spare > 0 && names > 0 && nameColumns_.contains(column)) {
            const int share = spare / names--;
            width += share;
            spare -= share;
        }
        if (header->sectionSize(column) != width) header->resizeSection(column, width);
    }
}

} // namespace kit::ui
