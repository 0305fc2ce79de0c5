/*
 * Joins a Qt item view to an array controller through a ControllerModel. table() and list() create
 * the model, and attach() sets it on the view before adding the delegate and the selection link,
 * which both rely on it. Selection and, for tables, sort order then travel both ways, with a flag
 * on each link to stop a change from echoing back. Cell edits go from the delegate through the
 * view to the model, which signals a refusal back to the delegate. Each open editor is also
 * registered with the data context, so that the context can commit it from outside the view.
 */
#include "kit/bind/Tables.h"

#include "kit/bind/Binding.h"

#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"
#include "kit/ui/Panels.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace kit::bind {

namespace {

using controllers::ArrayController;

// Keeps the view's selected rows and the controller's selection indexes the same, whichever of the
// two changes; a change made to follow the other is not sent back.
class SelectionSync : public QObject {
public:
    // The view must have its model by now: setModel gives the view a new selection model, and the
    // connection below is to the one present at this moment. The closing toView() lets the
    // controller's selection win at the start.
    SelectionSync(QAbstractItemView* view, ControllerModel* model)
        : QObject(view)
        , view_(view)
        , model_(model) {
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &SelectionSync::toController);
        connect(model->controller(), &ArrayController::valueChanged, this, [this](const QString& key) {
            // "selectedObjects" changes together with it.
            if (key == QLatin1String("selectionIndexes")) toView();
        });
        // toView() does nothing while the model is following the controller, so a selection change
        // ignored during that time gets another chance on this signal.
        connect(model, &ControllerModel::rowsFollowed, this, &SelectionSync::toView);
        toView();
    }

private:
    // The set removes duplicates and sorts: selected cells (2,0), (2,1) and (0,0) give [0, 2].
    // Both callers compare this list with the controller's by content and order.
    QList<int> viewRows() const {
        // A row counts when any of its cells is selected, as a cell may be selected on its own.
        std::set<int> rows;
        for (const QModelIndex& index : view_->selectionModel()->selectedIndexes())
            rows.insert(index.row());
        return QList<int>(rows.begin(), rows.end());
    }

    void toController() {
        // Leaves at once when toView() caused the change, and also while the model is following
        // the controller, when a change in the view's selection is not a choice of the user.
        if (syncing_ || model_->isFollowingController() || !model_->controller()) return;
        const QList<int> rows = viewRows();
        syncing_ = true;
        model_->controller()->setSelectionIndexes(rows);
        // Cleared before the comparison that follows, as toView() would otherwise return without
        // restoring the controller's selection.
        syncing_ = false;
        // The controller may keep a selection the view dropped (avoidsEmptySelection).
        if (model_->controller()->selectionIndexes() != rows) toView();
    }

    void toView() {
        if (syncing_ || !model_->controller() || model_->isFollowingController()) return;
        const QList<int> rows = model_->controller()->selectionIndexes();
        // An equal selection is left alone, which also spares a single selected cell: with one
        // cell of row 3 selected, viewRows() is [3], and selecting again would spread it over the
        // whole row.
        if (rows == viewRows()) return;
        syncing_ = true;
        QItemSelection selection;
        // Each row becomes its own range from column 0 to the last, so the rows need not be
        // adjacent: [1, 4] in a table of three columns selects (1,0) to (1,2) and (4,0) to (4,2).
        // No rows give an empty selection, and ClearAndSelect then just clears.
        const int last = model_->columnCount() - 1;
        for (int row : rows)
            selection.select(model_->index(row, 0), model_->index(row, last));
        QItemSelectionModel* selectionModel = view_->selectionModel();
        selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
        // Keyboard movement starts from the current index, so it moves to the first selected row
        // when it lies outside the selection. It keeps its column, or takes 0 when there was no
        // current index and the column is -1. NoUpdate leaves the selection just made untouched.
        if (!rows.isEmpty() && !rows.contains(selectionModel->currentIndex().row()))
            selectionModel->setCurrentIndex(
                model_->index(rows.first(), std::max(0, selectionModel->currentIndex().column())),
                QItemSelectionModel::NoUpdate);
        syncing_ = false;
    }

    QAbstractItemView* view_;
    ControllerModel* model_;
    // True while one side is being changed to follow the other; both directions check it first.
    bool syncing_ = false;
};

class CellDelegate;

// An open cell editor, as the context sees it: commitEditing writes what it holds.
class CellEditing : public data::Editor {
public:
    // Registration lasts exactly as long as this object: the constructor announces the edit and
    // the destructor ends it. The delegate's map owns the object, so erasing its entry is what
    // tells the context that the edit is over.
    CellEditing(CellDelegate* delegate, QWidget* editor, data::Context* context)
        : delegate_(delegate)
        , editor_(editor)
        , context_(context) {
        if (context_) context_->objectDidBeginEditing(this);
    }
    ~CellEditing() override {
        if (context_) context_->objectDidEndEditing(this);
    }
    bool commitEditing() override;

private:
    CellDelegate* delegate_;
    // Weak pointers, because the view may destroy the editor, or the context may go away, while
    // this object still exists.
    QPointer<QWidget> editor_;
    QPointer<data::Context> context_;
};

// Draws and toggles check-box cells itself and leaves the other cells to the Qt base class. It
// also tracks open editors and brings a refused text back to its cell.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(QAbstractItemView* view, ControllerModel* model)
        : QStyledItemDelegate(view)
        , view_(view)
        , model_(model) {
        connect(model, &ControllerModel::editRefused, this, &CellDelegate::refused);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Qt declares createEditor const, while committing emits signals from a non-const
        // delegate, hence the cast and the mutable map.
        editings_[editor] = std::make_unique<CellEditing>(const_cast<CellDelegate*>(this), editor, context());
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // The registration goes first, so the context no longer holds an editing whose editor is
        // being destroyed.
        forget(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // A check-box cell draws its box in the middle of the cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!isCheckBox(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The cell is drawn in two passes. The first is an ordinary item without its check box and
        // text, which gives the selection and hover look over the full width; the second puts the
        // box alone on top.
        QStyleOptionViewItem background(cell);
        background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        background.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        QStyleOptionViewItem box(cell);
        box.rect = checkRect(cell);
        box.state &= ~QStyle::State_HasFocus;
        // A state other than Checked, partially checked included, is drawn as an empty box.
        box.state |= cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

    // A click anywhere in a check-box cell, or Space on it, turns it over; a press still selects the
    // row, and the second click of a double click is a click like the first.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!isCheckBox(index) || !(index.flags() & Qt::ItemIsUserCheckable) ||
            !(index.flags() & Qt::ItemIsEnabled))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        switch (event->type()) {
        // The toggle happens on release. A press falls to the default branch and returns false, so
        // the view goes on to select the row.
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
                return false;
            return toggle(model, index);
        }
        // Qt sends press, release, double click, release. Both releases toggle, so a double click
        // on a checked box ends checked again; returning true here keeps the view from opening an
        // editor in between.
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return (key == Qt::Key_Space || key == Qt::Key_Select) && toggle(model, index);
        }
        default:
            return false;
        }
    }

    // Writes the editor's text as the view would on Return; the editor closes only when it was taken.
    bool commit(QWidget* editor) {
        // The signal is handled before emit returns: the view writes the text to the model, and a
        // refusal reaches refused(), which sets the flag. It must therefore be reset before each
        // commit, or an earlier refusal would count against this one.
        refusedNow_ = false;
        emit commitData(editor);
        if (refusedNow_) return false;
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }

private:
    data::Context* context() const {
        return model_ && model_->controller() ? model_->controller()->managedObjectContext() : nullptr;
    }

    void forget(QWidget* editor) const { editings_.erase(editor); }

    bool isCheckBox(const QModelIndex& index) const {
        // An index of a different model is not looked up, since its column numbers need not match
        // this model's columns.
        return model_ && index.model() == model_ && index.column() < model_->columnCount() &&
               model_->column(index.column()).checkBox;
    }

    static QRect checkRect(const QStyleOptionViewItem& cell) {
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The style is asked for the size of the box alone, and its usual place at the edge of the
        // cell is dropped. A 16 by 16 box in a 100 by 20 cell at the origin lands at x 42, y 2.
        const QSize size = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, widget).size();
        return QStyle::alignedRect(cell.direction, Qt::AlignCenter, size, cell.rect);
    }

    static bool toggle(QAbstractItemModel* model, const QModelIndex& index) {
        // A partially checked cell becomes checked. The result is true even when the model
        // declines the change, because the event has been used either way.
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    }

    // The alert waits for the editor to close: the view is in the middle of ending the edit.
    void refused(const QModelIndex& index, const QString& text, const QString& errorDescription) {
        refusedNow_ = true;
        // A persistent index follows its row if rows are sorted or inserted before the timer runs.
        // If the row is removed it turns invalid, and no editor is reopened.
        const QPersistentModelIndex cell(index);
        // With this as the context object, the call is dropped if the delegate is destroyed first.
        // The view is tested again after the alert, as it may be closed while the alert is up.
        QTimer::singleShot(0, this, [this, cell, text, errorDescription] {
            reportRefusedText(view_ ? view_->window() : nullptr, text, errorDescription, false);
            if (!view_ || !cell.isValid()) return;
            // What the user typed comes back for correction.
            if (!view_->indexWidget(cell)) view_->edit(cell);
            // For a cell that is being edited, indexWidget returns its editor. An editor of
            // another kind than a line edit just opens, without the refused text.
            if (auto* edit = qobject_cast<QLineEdit*>(view_->indexWidget(cell))) {
                edit->setText(text);
                edit->selectAll();
            }
        });
    }

    QPointer<QAbstractItemView> view_;
    QPointer<ControllerModel> model_;
    // Keyed by the editor widget and filled for as long as that editor is open.
    mutable std::map<QWidget*, std::unique_ptr<CellEditing>> editings_;
    bool refusedNow_ = false;
};

bool CellEditing::commitEditing() {
    // An editor that is already gone leaves nothing to write and counts as committed. A successful
    // commit closes the editor, which leads through destroyEditor to forget() and deletes this
    // very object, so no member may be used after the call.
    return !editor_ || delegate_->commit(editor_);
}

// The header shows the controller's first sort key and sorts by the clicked column.
class HeaderSort : public QObject {
public:
    HeaderSort(QTableView* view, ControllerModel* model)
        : QObject(view)
        , header_(view->horizontalHeader())
        , model_(model) {
        header_->setSectionsClickable(true);
        header_->setSortIndicatorShown(true);
        showSortKey();
        // Qt emits this signal for setSortIndicator as well as for a click. The flag lets a click
        // through to the model and stops showSortKey() from sorting again.
        connect(header_, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
            if (!showing_) model_->sort(section, order);
        });
        connect(model->controller(), &ArrayController::valueChanged, this, [this](const QString& key) {
            if (key == QLatin1String("sortDescriptors")) showSortKey();
        });
    }

private:
    void showSortKey() {
        const auto descriptors = model_->controller()->sortDescriptors();
        int section = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
        if (!descriptors.isEmpty()) {
            // Just the first descriptor is shown. A column is matched by its sort key path, or by
            // its key path when that is empty; if several match, the last one wins. With no match
            // the section stays -1, which Qt takes as no indicator.
            for (int c = 0; c < model_->columnCount(); ++c) {
                const Column& column = model_->column(c);
                const QString key = column.sortKeyPath.isEmpty() ? column.keyPath : column.sortKeyPath;
                if (key == descriptors.first().keyPath) section = c;
            }
            order = descriptors.first().ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        }
        showing_ = true;
        header_->setSortIndicator(section, order);
        showing_ = false;
    }

    QHeaderView* header_;
    ControllerModel* model_;
    bool showing_ = false;
};

// setModel comes first, since SelectionSync connects to the selection model it creates. The view
// does not own a delegate it is given, so the delegate is made its child, and SelectionSync is
// kept alive in the same way.
void attach(QAbstractItemView* view, ControllerModel* model) {
    view->setModel(model);
    view->setItemDelegate(new CellDelegate(view, model));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    new SelectionSync(view, model);
}

} // namespace

ControllerModel* table(QTableView* view, ArrayController* controller, QList<Column> columns) {
    auto* model = new ControllerModel(controller, std::move(columns), view);
    attach(view, model);
    new HeaderSort(view, model);
    return model;
}

// A list has one column and no header, so there is no HeaderSort here.
ControllerModel* list(QListView* view, ArrayController* controller, Column column) {
    auto* model = new ControllerModel(controller, {std::move(column)}, view);
    attach(view, model);
    return model;
}

} // namespace kit::bind
