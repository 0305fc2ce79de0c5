#pragma once

#include "kit/bind/Options.h"
#include "kit/controllers/ArrayController.h"
#include "kit/data/Object.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

namespace kit::bind {

// One column of a ControllerModel: the value at a key path of each arranged object.
struct Column {
    QString title;
    QString keyPath;
    Options options; // transformer and formatter of the cells
    bool editable = true;
    // A Boolean shown and changed as a check box.
    bool checkBox = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // What clicking the header sorts by; the column's key path when empty.
    QString sortKeyPath;
};

// A table (or list) of an array controller's arranged objects, a row each, for QTableView and
// QListView. Rows follow the arranged objects as they are added, removed and reordered; cells
// follow the values they show. An edited cell writes through its record, so through the context
// and its undo manager; a text the column's formatter refuses is not written (editRefused).
// Sorting sets the controller's sort descriptors.
class ControllerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ControllerModel(controllers::ArrayController* controller, QList<Column> columns,
                    QObject* parent = nullptr);
    ~ControllerModel() override;

    controllers::ArrayController* controller() const { return controller_; }
    const Column& column(int index) const { return columns_.at(index); }
    data::Object* objectAt(int row) const;
    int rowOf(data::Object* object) const; // -1 when not shown
    // True while rows are being added, removed or reordered to follow the controller.
    bool isFollowingController() const { return following_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void editRefused(const QModelIndex& index, const QString& text, const QString& errorDescription);
    // The rows are the controller's arranged objects again.
    void rowsFollowed();

private:
    QVariant cellValue(data::Object* object, const Column& column) const;
    bool writeCell(data::Object* object, const Column& column, const QVariant& value);
    void followArrangedObjects();
    void removeGone(const QSet<data::Object*>& now);
    void reorderTo(const QList<data::Object*>& order);
    void insertNew(const QList<data::Object*>& arranged);
    void reindex();
    void watch(data::Object* object);
    void unwatch(data::Object* object);
    void objectChanged(data::Object* object, const QString& key);

    QPointer<controllers::ArrayController> controller_;
    QList<Column> columns_;
    QList<data::Object*> rows_;
    QHash<data::Object*, int> rowIndex_;
    QHash<data::Object*, QObject*> watchers_;
    bool following_ = false;
};

} // namespace kit::bind
