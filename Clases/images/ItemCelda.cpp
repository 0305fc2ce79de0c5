#include "images/ItemCelda.h"

#include "images/KRMCargador.h"
#include "shell/KRMTema.h"
#include "store/KRMMO.h"

#include "kit/controllers/ArrayController.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int kMargen = 8;
constexpr int kAltoTexto = 70;

QColor etiqueta(const QPalette& paleta, double alfa) {
    QColor color = paleta.color(QPalette::WindowText);
    color.setAlphaF(alfa);
    return color;
}

} // namespace

ItemCelda::ItemCelda(const QString& identificador, QObject* parent)
    : QObject(parent)
    , identificador_(identificador) {}

// The label colours stand for the platform's secondary, tertiary and quaternary label colours, so
// the look follows a light or dark palette.
void ItemCelda::aplicarAspectoSeleccion(KRMVistaFondoCelda& fondo, bool seleccionada,
                                        const QPalette& paleta) {
    // Both states set all four properties, so a background object that is reused keeps nothing of
    // its earlier state.
    fondo.setAnchoBorde(seleccionada ? 2.0 : 1.0);
    fondo.setRadioEsquina(4.0);
    fondo.setColorBorde(etiqueta(paleta, seleccionada ? 0.55 : 0.26));
    fondo.setColorFondo(seleccionada ? std::optional<QColor>(etiqueta(paleta, 0.10)) : std::nullopt);
}

QRect ItemCelda::marcoFoto(const QRect& celda) {
    // The photo is a square that leaves the text height free below it. A cell of 200 x 260 gives
    // min(200, 190) - 16 = 174, placed 13 from the left and 8 from the top. A cell too small for
    // the margins gives a side of 0, not a negative one.
    const int lado = std::max(0, std::min(celda.width(), celda.height() - kAltoTexto) - 2 * kMargen);
    return QRect(celda.x() + (celda.width() - lado) / 2, celda.y() + kMargen, lado, lado);
}

void ItemCelda::seguir(kit::bind::GridView* grid) {
    // Runs on every cell painted, so the set keeps a grid from being connected more than once.
    if (seguidas_.contains(grid)) return;
    seguidas_.insert(grid);
    QPointer<kit::bind::GridView> vista = grid;
    connect(&miniaturas_, &kit::image::ThumbnailCache::thumbnailReady, grid, [vista] {
        if (vista) vista->viewport()->update();
    });
    // Dropping the pointer when the grid dies matters because a later grid may get the same
    // address and would otherwise be taken as already connected.
    connect(grid, &QObject::destroyed, this, [this, grid] { seguidas_.remove(grid); });
}

QImage ItemCelda::sinFoto(const QSize& pixeles) {
    const quint64 clave = (quint64(pixeles.width()) << 32) | quint64(pixeles.height());
    auto hallada = sinFotoPorTamano_.constFind(clave);
    if (hallada != sinFotoPorTamano_.constEnd()) return *hallada;
    const QImage original = KRMTema::imagenNoFoto();
    const QImage escalada = original.isNull()
                                ? QImage()
                                : original.scaled(pixeles, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    sinFotoPorTamano_.insert(clave, escalada);
    return escalada;
}

// The order matters to paintCell, which draws the first line in bold and the others in a fainter
// colour.
QStringList ItemCelda::lineas(kit::data::Object* object) const {
    if (identificador_ == QLatin1String("ColeccionCelda"))
        return {object->value(QStringLiteral("nombre")).toString()};
    return {object->value(QStringLiteral("nombre")).toString(),
            object->value(QStringLiteral("codigoSetter")).toString(),
            object->valueForKeyPath(QStringLiteral("autor_rel.nombreCompleto")).toString()};
}

void ItemCelda::paintCell(QPainter* painter, const QRect& cell, kit::data::Object* object, bool selected,
                          kit::bind::GridView* grid) {
    seguir(grid);
    const QPalette paleta = grid->palette();
    KRMVistaFondoCelda fondo;
    aplicarAspectoSeleccion(fondo, selected, paleta);
    fondo.dibujar(painter, cell);
    // A cell without a record still shows its background and selection state.
    if (!object) return;

    // Pictures are decoded at the screen's pixel ratio, so they stay sharp on a dense screen.
    const QRect foto = marcoFoto(cell);
    const double escala = grid->devicePixelRatioF();
    // Rounded up so the thumbnail is not smaller than the area it fills: a side of 174 at a ratio
    // of 1.25 is 217.5, requested as 218.
    const int pixeles = int(std::ceil(std::max(foto.width(), foto.height()) * escala));
    const QString ruta = rutaFoto ? rutaFoto(object) : QString();
    const auto* registro = dynamic_cast<const KRMMO*>(object);
    // Starting as Failed sends a record with no path straight to the no-photo picture, without
    // asking the cache.
    kit::image::ThumbnailCache::Status estado = kit::image::ThumbnailCache::Status::Failed;
    QImage imagen = ruta.isEmpty() ? QImage()
                                   : miniaturas_.thumbnail(ruta, registro ? registro->versionImagen() : 0,
                                                           pixeles, &estado);
    // Only a failure brings the no-photo picture. Any other status with a null image draws
    // nothing, so the placeholder does not flash before the photo arrives.
    if (estado == kit::image::ThumbnailCache::Status::Failed)
        imagen = sinFoto((QSizeF(foto.size()) * escala).toSize());
    if (!imagen.isNull()) {
        imagen.setDevicePixelRatio(escala);
        // Fits the whole picture in the square and centres it: 300 x 200 in a side of 174 becomes
        // 174 x 116, with 29 free above and below.
        const QSizeF tamano = imagen.deviceIndependentSize().scaled(foto.size(), Qt::KeepAspectRatio);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRectF(QPointF(foto.x() + (foto.width() - tamano.width()) / 2,
                                          foto.y() + (foto.height() - tamano.height()) / 2),
                                  tamano),
                           imagen);
    }

    const QStringList textos = lineas(object);
    QFont fuente = grid->font();
    const QFontMetrics medidas(fuente);
    int y = foto.bottom() + kMargen;
    for (int i = 0; i < textos.size(); ++i) {
        QFont f = fuente;
        f.setBold(i == 0);
        painter->setFont(f);
        painter->setPen(i == 0 ? paleta.color(QPalette::WindowText) : etiqueta(paleta, 0.55));
        const QRect linea(cell.x() + kMargen, y, cell.width() - 2 * kMargen, medidas.height());
        // Lines that would cross the bottom of the cell are left out whole, along with those after
        // them.
        if (linea.bottom() > cell.bottom()) break;
        painter->drawText(linea, Qt::AlignHCenter | Qt::AlignVCenter,
                          QFontMetrics(f).elidedText(textos.at(i), Qt::ElideRight, linea.width()));
        y += medidas.height() + 2;
    }
}

// A double click opens the photo editor of the artworks grid; it never selects. Other click counts
// select as usual.
bool ItemCelda::mouseDown(kit::bind::GridView*, int, int clickCount) {
    // A double click is reported as handled even when no photo well is set, so it does not fall
    // through to selection.
    if (clickCount != 2) return false;
    if (cargador) cargador->abrirEditor(this);
    return true;
}
