#pragma once

#include <QStyledItemDelegate>

// Table cells whose text sits in the vertical middle of the row and that draw no highlight colour
// behind a selected row: a selected row shows a quiet neutral band instead.
class KRMCeldaTextoCentrada : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The band the text is drawn in: one line high, centred in the cell's frame.
    static QRect marcoDelTexto(const QRect& marco, int altoDeLinea);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
