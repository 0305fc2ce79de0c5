/*
 * Presents an array controller's arranged objects to Qt views, one row per object and one column
 * per key path, and writes edits back to the objects. A read goes from the row to its object,
 * through the key path and an optional transformer, to text, a picture or a check state. A write
 * runs the other way and emits no dataChanged itself; views hear of it when the object signals the
 * changed key to its watcher. rows_, rowIndex_ and watchers_ describe the same objects and have to
 * change together.
 */
#include "kit/bind/ControllerModel.h"

#include "kit/bind/Binding.h"

#include "kit/controllers/ArrayController.h"
#include "kit/controllers/Markers.h"
#include "kit/controllers/Observation.h"
#include "kit/data/AttributedText.h"
#include "kit/data/Decimal.h"
#include "kit/data/Numbers.h"
#include "kit/format/ValueTransformer.h"

#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QSet>

namespace kit::bind {

namespace {

using data::Object;

const ValueTransformer* transformerOf(const Column& column) {
    const QString& name = column.options.valueTransformerName;
    return name.isEmpty() ? nullptr : ValueTransformer::valueTransformerForName(name);
}

bool isPicture(const QVariant& value) {
    const int type = value.typeId();
    return type == QMetaType::QImage || type == QMetaType::QPixmap || type == QMetaType::QIcon;
}

} // namespace

ControllerModel::ControllerModel(controllers::ArrayController* controller, QList<Column> columns,
                                 QObject* parent)
    : QAbstractTableModel(parent)
    , controller_(controller)
    , columns_(std::move(columns)) {
    // Without a controller the model keeps its columns but has no rows, and sort() does nothing.
    if (!controller) return;
    connect(controller, &controllers::ArrayController::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String("arrangedObjects")) followArrangedObjects();
    });
    rows_ = controller->arrangedObjects();
    reindex();
    for (Object* object : std::as_const(rows_))
        watch(object);
}

ControllerModel::~ControllerModel() = default;

Object* ControllerModel::objectAt(int row) const {
    return row >= 0 && row < rows_.size() ? rows_.at(row) : nullptr;
}

int ControllerModel::rowOf(Object* object) const {
    return rowIndex_.value(object, -1);
}

int ControllerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ControllerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ControllerModel::cellValue(Object* object, const Column& column) const {
    const QVariant value = object->valueForKeyPath(column.keyPath);
    const ValueTransformer* transformer = transformerOf(column);
    return transformer ? transformer->transformedValue(value) : value;
}

QVariant ControllerModel::data(const QModelIndex& index, int role) const {
    Object* object = objectAt(index.row());
    if (!object || index.column() >= columns_.size()) return {};
    const Column& column = columns_.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (column.checkBox) return {};
        const QVariant value = cellValue(object, column);
        return isPicture(value) ? QVariant() : QVariant(textFor(value, column.options));
    }
    case Qt::DecorationRole: {
        const QVariant value = cellValue(object, column);
        return isPicture(value) ? value : QVariant();
    }
    case Qt::CheckStateRole:
        if (!column.checkBox) return {};
        return isTrue(cellValue(object, column)) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    default:
        return {};
    }
}

bool ControllerModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Object* object = objectAt(index.row());
    if (!object || index.column() >= columns_.size()) return false;
    const Column& column = columns_.at(index.column());
    if (!column.editable) return false;
    if (column.checkBox) {
        if (role != Qt::CheckStateRole) return false;
        // Only a full check writes true; a partially checked state (1, not 2) writes false.
        return writeCell(object, column, value.toInt() == Qt::Checked);
    }
    if (role != Qt::EditRole) return false;
    const QString text = value.toString();
    // Without a formatter, an empty text leaves this an invalid QVariant, so clearing a cell hands
    // on no value rather than an empty string.
    QVariant typed;
    QString error;
    if (column.options.formatter) {
        if (!column.options.formatter->getObjectValue(&typed, text, &error)) {
            emit editRefused(index, text, error);
            return false;
        }
    } else if (!text.isEmpty()) {
        typed = text;
    }
    // With a transformer the attribute's type is not checked, because typed is then still the
    // transformed value and takes its stored form only in writeCell(). Without one, whatever typed
    // holds after this check is what gets written.
    if (!transformerOf(column) && !fitsAttribute(attributeTypeAt(object, column.keyPath), &typed, &error)) {
        emit editRefused(index, text, error);
        return false;
    }
    return writeCell(object, column, typed);
}

bool ControllerModel::writeCell(Object* object, const Column& column, const QVariant& value) {
    QVariant stored = value;
    if (const ValueTransformer* transformer = transformerOf(column)) {
        // A transformer that works one way only makes the edit fail without editRefused.
        if (!transformer->allowsReverseTransformation()) return false;
        stored = transformer->reverseTransformedValue(stored);
    }
    // Leaving a cell unchanged records nothing to undo.
    if (stored == object->valueForKeyPath(column.keyPath)) return true;
    object->setValueForKeyPath(column.keyPath, stored);
    return true;
}

Qt::ItemFlags ControllerModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() >= columns_.size()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const Column& column = columns_.at(index.column());
    if (column.editable) flags |= column.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

QVariant ControllerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
    if (role == Qt::DisplayRole) return columns_.at(section).title;
    return {};
}

// No row moves here. The descriptors go to the controller, and the rows change when it signals
// arrangedObjects and followArrangedObjects() runs. A column of -1, which Qt uses for no sorting,
// leaves the descriptors as they are.
void ControllerModel::sort(int column, Qt::SortOrder order) {
    if (!controller_ || column < 0 || column >= columns_.size()) return;
    const Column& sorted = columns_.at(column);
    const QString keyPath = sorted.sortKeyPath.isEmpty() ? sorted.keyPath : sorted.sortKeyPath;
    controller_->setSortDescriptors({data::SortDescriptor{keyPath, order == Qt::AscendingOrder}});
}

// The rows become the arranged objects again with the fewest changes a view must follow: rows that
// went are removed, the rows that stayed are reordered, new ones are inserted where they belong, so
// that the view keeps its selection, current cell and scroll position.
void ControllerModel::followArrangedObjects() {
    if (!controller_) return;
    const QList<Object*> arranged = controller_->arrangedObjects();
    if (arranged != rows_) {
        following_ = true;
        const QSet<Object*> now(arranged.begin(), arranged.end());
        // Each step relies on the one before. With rows A B C and arranged C D A, B is removed,
        // which leaves A C; these are reordered to C A; then D is inserted at row 1.
        removeGone(now);
        QList<Object*> kept;
        for (Object* object : arranged)
            if (rowIndex_.contains(object)) kept.append(object);
        if (kept != rows_) reorderTo(kept);
        insertNew(arranged);
        following_ = false;
    }
    // Emitted even when the rows already matched, and only after following_ is false again.
    emit rowsFollowed();
}

// Walks from the bottom up, so a removal does not shift the rows still to be looked at, and takes
// neighbouring rows out as one run. With rows A B C D and only A and D staying, C is found at 2,
// the run grows to 1..2, and the walk resumes at 0.
void ControllerModel::removeGone(const QSet<Object*>& now) {
    for (int end = int(rows_.size()) - 1; end >= 0;) {
        if (now.contains(rows_.at(end))) {
            --end;
            continue;
        }
        int first = end;
        while (first > 0 && !now.contains(rows_.at(first - 1)))
            --first;
        beginRemoveRows({}, first, end);
        for (int row = first; row <= end; ++row)
            unwatch(rows_.at(row));
        rows_.remove(first, end - first + 1);
        reindex();
        endRemoveRows();
        end = first - 1;
    }
}

void ControllerModel::reorderTo(const QList<Object*>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    QHash<Object*, int> newRow;
    for (int row = 0; row < order.size(); ++row)
        newRow.insert(order.at(row), row);
    // The indexes still hold old rows, so this must run before rows_ is replaced. When A B C
    // becomes C A B, an index on row 0 is looked up as A and moves to row 1.
    for (const QModelIndex& index : before)
        after.append(index.isValid() ? createIndex(newRow.value(rows_.at(index.row())), index.column())
                                     : QModelIndex());
    rows_ = order;
    reindex();
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Works from the top down: the rows before first already equal arranged, so a position there is
// also the position to insert at. With rows A D and arranged A B C D, the run 1..2 goes in at
// once.
void ControllerModel::insertNew(const QList<Object*>& arranged) {
    for (int first = 0; first < arranged.size();) {
        if (rowIndex_.contains(arranged.at(first))) {
            ++first;
            continue;
        }
        int end = first;
        while (end + 1 < arranged.size() && !rowIndex_.contains(arranged.at(end + 1)))
            ++end;
        beginInsertRows({}, first, end);
        for (int row = first; row <= end; ++row) {
            rows_.insert(row, arranged.at(row));
            watch(arranged.at(row));
        }
        // The lookup must be right before endInsertRows(), whose signal can make listeners call
        // rowOf().
        reindex();
        endInsertRows();
        first = end + 1;
    }
}

void ControllerModel::reindex() {
    rowIndex_.clear();
    rowIndex_.reserve(rows_.size());
    for (int row = 0; row < rows_.size(); ++row)
        rowIndex_.insert(rows_.at(row), row);
}

// A cell changes when its object signals the column's key; a path through a relationship is
// followed by an observation of its own, which also covers a change of its first key.
void ControllerModel::watch(Object* object) {
    // The watcher is the context of the object's connection, so deleting it in unwatch() ends that
    // connection. As a child of the model it goes with the model at the latest.
    auto* watcher = new QObject(this);
    watchers_.insert(object, watcher);
    connect(object, &Object::valueChanged, watcher,
            [this, object](const QString& key) { objectChanged(object, key); });
    for (int c = 0; c < columns_.size(); ++c) {
        if (!columns_.at(c).keyPath.contains(QLatin1Char('.'))) continue;
        controllers::observe(object, columns_.at(c).keyPath, watcher, [this, object, c] {
            // The row is looked up when the change arrives, since rows move; the column number can
            // be captured because columns_ stays fixed after construction.
            const int row = rowOf(object);
            if (row >= 0) emit dataChanged(index(row, c), index(row, c));
        });
    }
}

void ControllerModel::unwatch(Object* object) {
    delete watchers_.take(object);
}

void ControllerModel::objectChanged(Object* object, const QString& key) {
    const int row = rowOf(object);
    if (row < 0) return;
    for (int c = 0; c < columns_.size(); ++c) {
        const QString& path = columns_.at(c).keyPath;
        // Only an exact match counts, which leaves dotted paths to the observations made in
        // watch(). The loop goes on after a match because several columns may show the same key.
        if (path == key) emit dataChanged(index(row, c), index(row, c));
    }
}

} // namespace kit::bind
