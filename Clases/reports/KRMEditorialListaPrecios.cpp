/*
 * Builds a price list: a heading, the print date and a table with one row for each artwork kept.
 * componer takes the title from the selections and the artworks from what their controller
 * arranges, then lets celdasObra append each row to a string that joins the storage at the end.
 * celdasObra gets its picture from imagenObra, which keeps one placeholder for the life of the
 * report. The row number belongs to the caller, so celdasObra can serve another table too.
 */
#include "reports/KRMEditorialListaPrecios.h"

#include "reports/Editoriales.h"
#include "store/KRMColeccionMO.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMObraMO.h"

#include "kit/core/Clock.h"
#include "kit/text/LongJob.h"

using namespace kit::text;
using editoriales::presente;

namespace {

// In this file kCR separates the lines inside a table cell, and kLF those of the running text
// outside the table.
const QString kCR(AttributedString::kCarriageReturn);
const QString kLF(AttributedString::kLineFeed);

// Gives null without a controller, without a selection, or when the first selected object is not a
// Registro; later objects in the selection are not tried.
template <typename Registro> Registro* primeroElegido(const KRMContrladorMatrizConFotos* matriz) {
    if (!matriz) return nullptr;
    const kit::data::ObjectList elegidos = matriz->selectedObjects();
    return elegidos.isEmpty() ? nullptr : dynamic_cast<Registro*>(elegidos.first());
}

} // namespace

KRMEditorialListaPrecios::KRMEditorialListaPrecios(KRMContrladorMatrizConFotos* matrizColecciones,
                                                   KRMContrladorMatrizConFotos* matrizArtistas,
                                                   KRMContrladorMatrizConFotos* matrizObras,
                                                   bool soloDisponibles)
    : matrizColecciones(matrizColecciones)
    , matrizArtistas(matrizArtistas)
    , matrizObras(matrizObras)
    , soloDisponibles(soloDisponibles) {}

void KRMEditorialListaPrecios::componer() {
    auto texto = std::make_unique<TextStorage>();
    AttributedString& contenido = texto->text();

    // An artist selection wins over a collection selection.
    QString titulo = QStringLiteral("Artworks");
    if (auto* coleccion = primeroElegido<KRMColeccionMO>(matrizColecciones))
        titulo = coleccion->value("nombre").toString();
    if (auto* artista = primeroElegido<KRMContactoMO>(matrizArtistas))
        titulo = artista->nombreComun().toString();
    setTituloDocumento(QStringLiteral("Price list: ") + titulo);
    // Reads the title back from the document, so the printed heading and the document title are
    // the same text.
    contenido.append(tituloDocumento(), atributosTexto(Alignment::Natural, fuenteTitulo, colorDestacado));

    contenido.append(kLF + QStringLiteral("Printed : ") +
                         formateoFecha.stringForObjectValue(kit::Clock::now()),
                     atributosTexto(Alignment::Natural, fuenteEpigrafe, colorDestacado));

    // The block opens with the line feeds that set the table off from the print date. It is
    // appended even when no row follows.
    AttributedString bloque(kLF + kLF, atributosTexto(Alignment::Natural, fuenteNormal, colorNormal));
    auto tabla = std::make_shared<TextTable>(4);
    tabla->layoutAlgorithm = TextTable::Layout::Fixed;
    tabla->collapsesBorders = true;

    QList<const KRMObraMO*> obras;
    bool todasObras = true;
    for (kit::data::Object* registro :
         matrizObras ? matrizObras->arrangedObjects() : kit::data::ObjectList()) {
        const auto* obra = dynamic_cast<const KRMObraMO*>(registro);
        // A single null or foreign record turns the flag off and the table stays without rows. The
        // list may hold null pointers until the flag is checked, and the loop below uses them
        // unchecked.
        todasObras = todasObras && obra;
        obras << obra;
    }
    if (todasObras) {
        int fila = 0;
        for (qsizetype i = 0; i < obras.size(); ++i) {
            // Called before the filter, so the step counts all the artworks and not only the
            // printed ones. When it returns false the loop stops, and the list is finished with
            // the rows made so far.
            if (!LongJob::step(i, obras.size())) break;
            const KRMObraMO* obra = obras[i];
            // Leaves out zero and negative counts. It skips before fila advances, so the printed
            // rows stay consecutive: of five artworks with two sold out, rows 0 to 2 are used.
            if (soloDisponibles && qint32(obra->copiasDisponibles()) < 1) continue;
            celdasObra(obra, tabla, fila, bloque);
            ++fila;
        }
    }
    contenido.append(bloque);

    texto->setLayoutManager(std::make_unique<LayoutManager>());
    setTextStorage(std::move(texto));
}

Image KRMEditorialListaPrecios::imagenObra(const KRMObraMO* obra) const {
    // Decoded when its page is drawn, at the size it prints there, from the low file when that is
    // large enough: the rows of a long list hold no pixels.
    const Image foto = Image::fromFileWhenDrawn({obra->fotoMiniaturaRuta(), obra->fotoNormalRuta()});
    if (!foto.isNull()) return foto;
    // One placeholder for every row, already at the size the cell prints it: the rows share its
    // pixels and the printed file holds it once.
    if (!sinFoto_) {
        // The placeholder's pixels are limited to the embedding resolution, while its printed size
        // stays 72 x 72. It is made on the first artwork without a photo, inside a const method,
        // which is why the member is mutable.
        const Image grande(editoriales::noFoto(), QSizeF(72, 72));
        sinFoto_ = Image(grande.pixelsAtMost(kit::text::kEmbeddedDotsPerInch), QSizeF(72, 72));
    }
    return *sinFoto_;
}

// Writes to columns 0 to 3 of row `fila`, so the table passed in needs four columns and the caller
// must advance the row after each call.
void KRMEditorialListaPrecios::celdasObra(const KRMObraMO* obra, const std::shared_ptr<TextTable>& tabla,
                                          int fila, AttributedString& bloque) const {
    bloque.append(celdaImagen(imagenObra(obra), tabla, std::nullopt, std::nullopt, fila, 1, 0, 1,
                              Alignment::Center, VerticalAlignment::Middle, 72, 72));

    const QVariant nombre = obra->value("nombre");
    QString tituloAutor = (presente(nombre) ? nombre.toString() : QStringLiteral("Untitled")) + kCR;
    if (auto* autor = dynamic_cast<const KRMContactoMO*>(obra->toOne("autor_rel"))) {
        const QVariant completo = autor->nombreCompleto();
        if (presente(completo)) tituloAutor += completo.toString() + kCR;
    }
    bloque.append(celdaTexto(tituloAutor, tabla, fuenteTablaDestacada, std::nullopt, std::nullopt,
                             std::nullopt, fila, 1, 1, 1, Alignment::Natural, VerticalAlignment::Middle, 0));

    const QString codigo = obra->codigoSetter();
    // A blank stands in for a missing code, so the first line keeps its height and the other
    // details stay on the lines below.
    QString detalles = (codigo.isEmpty() ? QStringLiteral(" ") : codigo) + kCR;
    if (const kit::data::Object* disciplina = obra->toOne("disciplina_rel")) {
        const QVariant nombreDisciplina = disciplina->value("nombre");
        if (presente(nombreDisciplina)) detalles += nombreDisciplina.toString() + kCR;
    }
    const QVariant tecnica = obra->value("tecnica");
    if (presente(tecnica)) detalles += tecnica.toString() + kCR;
    const QString lineaMedidas = editoriales::medidas(obra, formateoDecimales).join(QStringLiteral(" - "));
    detalles += lineaMedidas;
    const QVariant realizada = obra->value("fecha_realizacion");
    if (presente(realizada)) {
        // The parts before the measures end with their own line break, but the measures do not.
        // Measures "a - b" and year 2015 need the break added here; without measures the year
        // already starts on a fresh line.
        if (!lineaMedidas.isEmpty()) detalles += kCR;
        detalles += formateoAño.stringForObjectValue(realizada);
    }
    bloque.append(celdaTexto(detalles, tabla, std::nullopt, std::nullopt, std::nullopt, std::nullopt, fila, 1,
                             2, 1, Alignment::Natural, VerticalAlignment::Middle, 0));

    const QVariant precio = obra->value("precio");
    // An artwork without a price still gets an empty cell in the last column, which keeps the row
    // complete.
    if (!presente(precio)) {
        bloque.append(celdaTexto(QString(), tabla, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                 fila, 1, 3, 1, Alignment::Right, VerticalAlignment::Middle, 50));
        return;
    }
    const QString importe = formateoMoneda.stringForObjectValue(precio);
    if (importe.isEmpty()) return;
    bloque.append(celdaTexto(importe, tabla, fuenteTablaDestacada, std::nullopt, std::nullopt, std::nullopt,
                             fila, 1, 3, 1, Alignment::Right, VerticalAlignment::Middle, 50));
}
