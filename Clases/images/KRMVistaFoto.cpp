#include "images/KRMVistaFoto.h"

#include "shell/KRMTema.h"
#include "store/QORImagenes.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

KRMVistaFoto::KRMVistaFoto(QWidget* parent)
    : QWidget(parent) {}

void KRMVistaFoto::setFotoUrl(const QUrl& url) {
    fotoUrl_ = url;
    recargarFoto();
}

void KRMVistaFoto::recargarFoto() {
    const double escala = devicePixelRatioF();
    escalaCargada_ = escala;
    if (fotoUrl_.isValid() && !size().isEmpty()) {
        const double lado = std::ceil(std::max(width(), height()) * escala);
        QImage imagen = QORImagenes::miniaturaCGDesdeURL(fotoUrl_, lado);
        if (!imagen.isNull()) {
            imagen.setDevicePixelRatio(escala);
            imagenCG_ = imagen;
            update();
            return;
        }
    }
    QImage sinFoto = KRMTema::imagenNoFoto();
    if (!sinFoto.isNull() && !size().isEmpty()) {
        sinFoto =
            sinFoto.scaled((QSizeF(size()) * escala).toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        sinFoto.setDevicePixelRatio(escala);
    }
    imagenCG_ = sinFoto;
    update();
}

void KRMVistaFoto::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    recargarFoto();
}

void KRMVistaFoto::paintEvent(QPaintEvent*) {
    // The reload waits for the event loop because it replaces the image being painted and requests
    // another paint.
    if (escalaCargada_ != 0 && escalaCargada_ != devicePixelRatioF())
        QTimer::singleShot(0, this, &KRMVistaFoto::recargarFoto);
    if (imagenCG_.isNull()) return;
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 400x200 image in a 100x100 view becomes 100x50, drawn at y = 25.
    const QSizeF tamano = imagenCG_.deviceIndependentSize().scaled(size(), Qt::KeepAspectRatio);
    pintor.drawImage(
        QRectF(QPointF((width() - tamano.width()) / 2, (height() - tamano.height()) / 2), tamano), imagenCG_);
}
