/*
 * Composes one press review as running text, without a table: name, medium, date, photo and body,
 * each skipped when absent except the photo, which has a placeholder. Paragraphs are held apart by
 * the line feeds written with each part, so moving or removing a part also changes the spacing of
 * its neighbours.
 */
#include "reports/KRMEditorialPrensa.h"

#include "reports/Editoriales.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMPrensaMO.h"

using namespace kit::text;
using editoriales::presente;

namespace {

const QString kLF(AttributedString::kLineFeed);
constexpr double kLadoFoto = 250;

} // namespace

KRMEditorialPrensa::KRMEditorialPrensa(KRMContrladorMatrizConFotos* matrizPrensa)
    : matrizPrensa(matrizPrensa) {}

void KRMEditorialPrensa::componer() {
    auto texto = std::make_unique<TextStorage>();
    AttributedString& contenido = texto->text();

    const kit::data::ObjectList elegidos =
        matrizPrensa ? matrizPrensa->selectedObjects() : kit::data::ObjectList();
    const auto* resena = elegidos.isEmpty() ? nullptr : dynamic_cast<const KRMPrensaMO*>(elegidos.first());
    // Leaves before setTextStorage, so the report keeps the storage it had: the empty one from the
    // base constructor, or the text of an earlier call.
    if (!resena) return;

    const QVariant nombre = resena->value("nombre");
    if (presente(nombre)) {
        setTituloDocumento(nombre.toString());
        contenido.append(nombre.toString(), atributosTexto(Alignment::Natural, fuenteTitulo, colorDestacado));
    }
    const QVariant medio = resena->value("medio");
    if (presente(medio))
        contenido.append(kLF + kLF + medio.toString() + kLF,
                         atributosTexto(Alignment::Natural, fuenteSubtitulo, colorDestacado));
    const QVariant fecha = resena->value("fecha");
    if (presente(fecha))
        contenido.append(formateoFecha.stringForObjectValue(fecha) + kLF + kLF + kLF,
                         atributosTexto(Alignment::Natural, fuenteDestacado, colorDestacado));

    // The photo belongs to this centred paragraph.
    contenido.append(QStringLiteral(" "), atributosTexto(Alignment::Center, fuenteDestacado, colorNormal));
    const QImage foto = resena->fotoCI();
    // The size given here is only a starting point: adjuntoImagen fits either picture into the
    // same square.
    const Image imagen = foto.isNull() ? Image(editoriales::noFoto(), QSizeF(kLadoFoto, kLadoFoto))
                                       : Image(foto, QSizeF(foto.size()));
    contenido.append(adjuntoImagen(imagen, kLadoFoto, kLadoFoto));

    // Without a body the line feeds are left out too. With one, the first ends the centred photo
    // paragraph and the other two leave blank lines.
    if (const std::optional<QString> cuerpo = editoriales::cuerpoPlano(resena->value("cuerpo")))
        contenido.append(kLF + kLF + kLF + *cuerpo,
                         atributosTexto(Alignment::Natural, fuenteNormal, colorNormal));

    texto->setLayoutManager(std::make_unique<LayoutManager>());
    setTextStorage(std::move(texto));
}
