#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace kit::bind {

// Draws one push-button in every cell of the column it is set on, with no widget per row, and
// says which cell's button was clicked (a click, or Space on the current cell). A long list costs
// only the rows in view.
class ButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ButtonDelegate(const QString& text, const QString& toolTip, QObject* parent = nullptr);

    QString text() const { return text_; }
    // Where the button of a cell of that rectangle is drawn.
    QRect buttonRect(const QStyleOptionViewItem& option) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void clicked(const QModelIndex& index);

private:
    QString text_;
    QString toolTip_;
    QPersistentModelIndex pressed_;
};

} // namespace kit::bind
