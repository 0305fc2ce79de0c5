#include "format/KRMTransformadorMiniatura.h"

#include "store/KRMEntorno.h"
#include "store/QORImagenes.h"

#include <QImage>
#include <QUrl>

namespace {

// The size of the cells that show the image.
constexpr QSize kTamanoContenedor(100, 100);

} // namespace

QVariant KRMTransformadorMiniatura::transformedValue(const QVariant& value) const {
    if (value.typeId() == QMetaType::QUrl) {
        const QImage imagen = QORImagenes::imagenCGDesdeURL(value.toUrl());
        if (!imagen.isNull()) return imagen;
    }
    // Scaled once per run: every empty cell shows the same picture.
    static const QImage noFoto = [] {
        const KRMEntorno* entorno = KRMEntorno::actual();
        const QImage original = entorno ? entorno->imagenNoFoto() : QImage();
        return original.isNull()
                   ? original
                   : original.scaled(kTamanoContenedor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }();
    if (noFoto.isNull()) return {};
    return noFoto;
}
