#include "images/KRMCeldaTextoCentrada.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace {

QColor banda(const QPalette& paleta) {
    QColor color = paleta.color(QPalette::Text);
    color.setAlphaF(0.12);
    return color;
}

} // namespace

void KRMCeldaTextoCentrada::usarEn(QAbstractItemView* vista) {
    vista->setItemDelegate(new KRMCeldaTextoCentrada(vista));
    QPalette paleta = vista->palette();
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor base = paleta.color(grupo, QPalette::Base);
        const QColor fondo = banda(paleta);
        // The band over the base colour, opaque, as the row's own background.
        const double a = fondo.alphaF();
        paleta.setColor(grupo, QPalette::Highlight,
                        QColor::fromRgbF(base.redF() * (1 - a) + fondo.redF() * a,
                                         base.greenF() * (1 - a) + fondo.greenF() * a,
                                         base.blueF() * (1 - a) + fondo.blueF() * a));
        paleta.setColor(grupo, QPalette::HighlightedText, paleta.color(grupo, QPalette::Text));
    }
    vista->setPalette(paleta);
}

QRect KRMCeldaTextoCentrada::marcoDelTexto(const QRect& marco, int altoDeLinea) {
    const int alto = std::min(altoDeLinea, marco.height());
    return QRect(marco.x(), marco.y() + (marco.height() - alto) / 2, marco.width(), alto);
}

void KRMCeldaTextoCentrada::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem opcion = option;
    initStyleOption(&opcion, index);
    const bool seleccionada = opcion.state & QStyle::State_Selected;
    opcion.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    painter->save();
    if (seleccionada) painter->fillRect(opcion.rect, opcion.palette.color(QPalette::Highlight));
    const QString texto = opcion.text;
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
