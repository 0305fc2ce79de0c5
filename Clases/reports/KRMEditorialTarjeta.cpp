/*
 * Draws an artwork's card straight onto the page instead of laying out a text storage. The two
 * text blocks are measured first, because the taller one fixes the height of the band at the
 * bottom and the photo gets what remains above it. componer and dibujarPagina each read the
 * selection for themselves, so the selection must not change between them if job name and card are
 * to agree.
 */
#include "reports/KRMEditorialTarjeta.h"

#include "reports/Editoriales.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMObraMO.h"

#include "kit/text/Document.h"

#include <QPainter>

#include <algorithm>

using namespace kit::text;
using editoriales::presente;

namespace {

const QString kCR(AttributedString::kCarriageReturn);

} // namespace

KRMEditorialTarjeta::KRMEditorialTarjeta(KRMContrladorMatrizConFotos* matrizObras)
    : matrizObras(matrizObras) {}

// The card draws its page itself: only the job's name comes from here.
void KRMEditorialTarjeta::componer() {
    const kit::data::ObjectList elegidos =
        matrizObras ? matrizObras->selectedObjects() : kit::data::ObjectList();
    const auto* obra = elegidos.isEmpty() ? nullptr : dynamic_cast<const KRMObraMO*>(elegidos.first());
    const QVariant nombre = obra ? obra->value("nombre") : QVariant();
    if (presente(nombre)) setTituloDocumento(nombre.toString());
}

// Needs a non-null artwork, as bloqueDetalles does; dibujarPagina checks it before calling either.
// The right alignment sets the text against the central rule, and the details start from the other
// side of it.
AttributedString KRMEditorialTarjeta::bloqueTitulo(const KRMObraMO* obra) const {
    AttributedString titulo;
    if (auto* autor = dynamic_cast<const KRMContactoMO*>(obra->toOne("autor_rel"))) {
        const QVariant comun = autor->nombreComun();
        if (presente(comun))
            titulo.append(comun.toString() + kCR,
                          atributosTexto(Alignment::Right, fuenteTitulo, colorDestacado));
    }
    const QVariant nombre = obra->value("nombre");
    if (presente(nombre))
        titulo.append(nombre.toString(), atributosTexto(Alignment::Right, fuenteSubtitulo, colorNormal));
    return titulo;
}

AttributedString KRMEditorialTarjeta::bloqueDetalles(const KRMObraMO* obra) const {
    const auto atributos = [this](const QFont& fuente) {
        return atributosTexto(Alignment::Left, fuente, colorNormal);
    };
    AttributedString detalles;
    // `s` is the separator due before the next piece and stays empty until something has been
    // written, so the block never opens with a blank line. Technique "Oil" with measures "50" and
    // "70" gives "Oil", then "50 - 70" on the next line.
    QString d, s;
    const QVariant tecnica = obra->value("tecnica");
    if (presente(tecnica)) {
        d = tecnica.toString();
        s = kCR;
    }
    for (const QString& medida : editoriales::medidas(obra, formateoDecimales)) {
        d += s + medida;
        s = QStringLiteral(" - ");
    }
    // After the measures the separator is still " - "; the year has to start a new line instead.
    if (!s.isEmpty()) s = kCR;
    const QVariant realizada = obra->value("fecha_realizacion");
    if (presente(realizada)) {
        d += s + formateoAño.stringForObjectValue(realizada);
        s = kCR;
    }
    detalles.append(d, atributos(fuenteTablaNormal));
    const QString codigo = obra->codigoSetter();
    if (!codigo.isNull()) {
        detalles.append(s + codigo, atributos(fuenteTablaItalica));
        s = kCR;
    }
    const QVariant precio = obra->value("precio");
    // The doubled separator leaves a blank line above the price, or nothing when the price is the
    // only detail.
    if (presente(precio))
        detalles.append(s + s + formateoMoneda.stringForObjectValue(precio), atributos(fuenteDestacado));
    return detalles;
}

void KRMEditorialTarjeta::dibujarPagina(QPainter& painter, const QRectF&) {
    const kit::data::ObjectList elegidos =
        matrizObras ? matrizObras->selectedObjects() : kit::data::ObjectList();
    if (elegidos.isEmpty()) return;
    const auto* obra = dynamic_cast<const KRMObraMO*>(elegidos.first());
    if (!obra) return;
    const double W = campoPagina().width(), H = campoPagina().height();

    const AttributedString titulo = bloqueTitulo(obra);
    const AttributedString detalles = bloqueDetalles(obra);
    // 16 points separate the two halves. With W = 516 each is 250 wide, the details start at 266
    // and the rule is centred on 258.
    const double C = std::max(0.0, (W - 16) / 2);
    const double altoTitulo = boundingSize(titulo, C).height();
    const double altoDetalles = boundingSize(detalles, C).height();
    const double B = std::max(altoTitulo, altoDetalles);

    // The band ends 16 points above the bottom and each block is centred in its height. With H =
    // 700, B = 60 and a title 40 high, the band runs from 624 to 684 and the title starts at 634.
    drawText(painter, titulo, QRectF(0, (H - B - 16) + (B - altoTitulo) / 2, C, altoTitulo));
    drawText(painter, detalles, QRectF(C + 16, (H - B - 16) + (B - altoDetalles) / 2, C, altoDetalles));
    painter.fillRect(QRectF(W / 2 - 0.125, H - B - 16, 0.25, B), colorNormal);

    // A long title or technique can leave no room for the photo: then none is drawn.
    const double P = std::max(0.0, H - B - 32);
    if (!(P > 0) || !(W > 0)) return;
    const Image imagen = imagenObra(QRectF(0, 0, W, P), obra);
    const QRectF destino = fittedRect(imagen.size(), QSizeF(W, P));
    if (!destino.isEmpty()) imagen.draw(painter, destino);
}

Image KRMEditorialTarjeta::imagenObra(const QRectF& caja, const KRMObraMO* obra) const {
    const QImage foto = obra->fotoCI();
    if (!foto.isNull()) return Image(foto, QSizeF(foto.size()));
    const QImage copia = editoriales::noFoto();
    // Only the size of the filled rectangle is used. dibujarPagina passes it through fittedRect
    // again, which decides where the placeholder is finally drawn.
    return Image(copia, filledRect(QSizeF(copia.size()), caja.size()).size());
}
