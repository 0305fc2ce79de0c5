/*
 * Paints a table cell in three layers: a neutral band if the row is selected, the style's own item
 * without text or selection, and then the text, elided and centred. The style never sees the
 * selected state, so it adds no highlight of its own.
 */
#include "images/KRMCeldaTextoCentrada.h"

#include <QApplication>
#include <QPainter>

QRect KRMCeldaTextoCentrada::marcoDelTexto(const QRect& marco, int altoDeLinea) {
    // A row 30 high with a line of 16 puts the text 7 below the top; a line taller than the row is
    // cut to the row's height.
    const int alto = std::min(altoDeLinea, marco.height());
    return QRect(marco.x(), marco.y() + (marco.height() - alto) / 2, marco.width(), alto);
}

void KRMCeldaTextoCentrada::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem opcion = option;
    initStyleOption(&opcion, index);
    // Read before the flag is cleared on the next line, as the band depends on it.
    const bool seleccionada = opcion.state & QStyle::State_Selected;
    opcion.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    painter->save();
    if (seleccionada) {
        QColor banda = opcion.palette.color(QPalette::Text);
        banda.setAlphaF(0.12);
        painter->fillRect(opcion.rect, banda);
    }
    const QString texto = opcion.text;
    // Emptied so the style does not draw the text a second time under the centred one.
    opcion.text.clear();
    QStyle* estilo = opcion.widget ? opcion.widget->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &opcion, painter, opcion.widget);
    const QRect marco = marcoDelTexto(opcion.rect.adjusted(4, 0, -4, 0), opcion.fontMetrics.height());
    painter->setFont(opcion.font);
    painter->setPen(opcion.palette.color(QPalette::Text));
    painter->drawText(marco, int(opcion.displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                      opcion.fontMetrics.elidedText(texto, Qt::ElideRight, marco.width()));
    painter->restore();
}
