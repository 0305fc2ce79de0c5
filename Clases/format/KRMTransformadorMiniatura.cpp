#include "format/KRMTransformadorMiniatura.h"

#include "shell/KRMDelegado.h"
#include "shell/KRMTema.h"

#include <QImage>
#include <QImageReader>
#include <QUrl>

#include <memory>

KRMTransformadorMiniatura::KRMTransformadorMiniatura()
    : tamanoContenedor(100, 100) {}

QVariant KRMTransformadorMiniatura::transformedValue(const QVariant& value) const {
    if (value.typeId() == QMetaType::QUrl && value.toUrl().isLocalFile()) {
        QImageReader lector(value.toUrl().toLocalFile());
        lector.setAutoTransform(true);
        const QImage imagen = lector.read();
        if (!imagen.isNull()) return imagen;
    }
    // A theme of our own when there is no delegate's to ask: it has the same images.
    std::unique_ptr<KRMTema> temaPropio;
    const KRMTema* tema = KRMDelegado::delegado() ? KRMDelegado::delegado()->tema() : nullptr;
    if (!tema) {
        temaPropio = std::make_unique<KRMTema>();
        tema = temaPropio.get();
    }
    const QImage noFoto = tema->noFoto();
    if (noFoto.isNull()) return {};
    return noFoto.scaled(tamanoContenedor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
