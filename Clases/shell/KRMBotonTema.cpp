#include "KRMBotonTema.h"

#include "KRMBundle.h"

#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr qreal kAnchoBorde = 0.5;
constexpr qreal kRadioEsquina = 4.0;

QColor grisClaro() {
    return QColor::fromRgbF(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0);
}

// Lit images are named with "Luz" after a capitalised name and with "_luz" after a lower-case one;
// whichever the bundle holds is the one.
QString nombreIluminado(const QString& nombre) {
    for (const char* sufijo : {"Luz", "_luz"}) {
        const QString candidato = nombre + QLatin1String(sufijo);
        if (!KRMBundle::rutaImagen(candidato).isEmpty()) return candidato;
    }
    return nombre;
}

} // namespace

KRMBotonTema::KRMBotonTema(QWidget* parent)
    : QToolButton(parent) {
    // The bezel shows only while the pointer is inside.
    setAutoRaise(true);
    setAttribute(Qt::WA_Hover);
}

void KRMBotonTema::setNombreImagen(const QString& nombre) {
    nombreImagen_ = nombre;
    ponerImagen();
}

void KRMBotonTema::setSeleccionado(bool seleccionado) {
    if (seleccionado_ == seleccionado) return;
    seleccionado_ = seleccionado;
    ponerImagen();
}

void KRMBotonTema::ponerImagen() {
    if (nombreImagen_.isEmpty()) {
        setIcon(QIcon());
        return;
    }
    const QString nombre = seleccionado_ ? nombreIluminado(nombreImagen_) : nombreImagen_;
    setIcon(QIcon(QPixmap::fromImage(KRMBundle::imagenNombrada(nombre))));
}

// Asked of the pointer itself at every redraw rather than of enter and leave events, which a
// window that was covered or moved may never have delivered.
bool KRMBotonTema::punteroDentro() const {
    return isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
}

void KRMBotonTema::paintEvent(QPaintEvent* event) {
    const QRectF caja =
        QRectF(rect()).adjusted(kAnchoBorde / 2, kAnchoBorde / 2, -kAnchoBorde / 2, -kAnchoBorde / 2);
    {
        QPainter fondo(this);
        fondo.setRenderHint(QPainter::Antialiasing);
        if (punteroDentro()) {
            fondo.setPen(Qt::NoPen);
            fondo.setBrush(grisClaro());
            fondo.drawRoundedRect(caja, kRadioEsquina, kRadioEsquina);
        }
    }
    QToolButton::paintEvent(event);
    QPainter borde(this);
    borde.setRenderHint(QPainter::Antialiasing);
    borde.setPen(QPen(grisClaro(), kAnchoBorde));
    borde.setBrush(Qt::NoBrush);
    borde.drawRoundedRect(caja, kRadioEsquina, kRadioEsquina);
}
