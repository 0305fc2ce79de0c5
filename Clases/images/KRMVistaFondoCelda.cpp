/*
 * Fills and then strokes one rounded rectangle, saving and restoring the painter's state around
 * its own settings.
 */
#include "images/KRMVistaFondoCelda.h"

#include <QPainter>
#include <QPainterPath>

void KRMVistaFondoCelda::dibujar(QPainter* pintor, const QRectF& marco) const {
    pintor->save();
    pintor->setRenderHint(QPainter::Antialiasing);
    // The border lies inside the frame, as a layer's border does.
    const double medio = colorBorde_ ? anchoBorde_ / 2 : 0;
    const QRectF caja = marco.adjusted(medio, medio, -medio, -medio);
    QPainterPath camino;
    camino.addRoundedRect(caja, radioEsquina_, radioEsquina_);
    if (colorFondo_) pintor->fillPath(camino, *colorFondo_);
    if (colorBorde_ && anchoBorde_ > 0) {
        pintor->setPen(QPen(*colorBorde_, anchoBorde_));
        pintor->setBrush(Qt::NoBrush);
        pintor->drawPath(camino);
    }
    pintor->restore();
}
