/*
 * Composes the report of the first selected exhibition: headings and photo as running text, then a
 * table of artwork lines. The exhibition comes from one controller's selection and the lines from
 * another's arrangement, so both have to stand on the same exhibition when componer runs. The
 * artwork rows are written by a price list object that is kept for that purpose alone.
 */
#include "reports/KRMEditorialMuestra.h"

#include "reports/Editoriales.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMMuestraDetObraMO.h"
#include "store/KRMMuestraEncMO.h"
#include "store/KRMObraMO.h"

#include "kit/controllers/ArrayController.h"
#include "kit/text/LongJob.h"

using namespace kit::text;
using editoriales::presente;

namespace {

const QString kLF(AttributedString::kLineFeed);

} // namespace

// filas_ gets no controllers because only its celdasObra is called, and that receives the artwork,
// the table and the row each time.
KRMEditorialMuestra::KRMEditorialMuestra(KRMContrladorMatrizConFotos* matrizMuestrasEnc,
                                         kit::controllers::ArrayController* matrizDetObras)
    : matrizMuestrasEnc(matrizMuestrasEnc)
    , matrizDetObras(matrizDetObras)
    , filas_(nullptr, nullptr, nullptr, false) {}

void KRMEditorialMuestra::componer() {
    auto texto = std::make_unique<TextStorage>();
    AttributedString& contenido = texto->text();

    const kit::data::ObjectList elegidas =
        matrizMuestrasEnc ? matrizMuestrasEnc->selectedObjects() : kit::data::ObjectList();
    // Null with an empty selection or a record of another class. The steps at the end still run
    // then, so an empty text replaces whatever was composed before.
    const auto* muestra =
        elegidas.isEmpty() ? nullptr : dynamic_cast<const KRMMuestraEncMO*>(elegidas.first());
    if (muestra) {
        const Attributes destacado = atributosTexto(Alignment::Natural, fuenteDestacado, colorDestacado);
        const Attributes normal = atributosTexto(Alignment::Natural, fuenteNormal, colorNormal);

        const QVariant nombre = muestra->value("nombre");
        if (presente(nombre)) {
            setTituloDocumento(nombre.toString());
            contenido.append(nombre.toString() + kLF,
                             atributosTexto(Alignment::Natural, fuenteTitulo, colorDestacado));
        }
        contenido.append(muestra->listadoDeArtistas() + kLF,
                         atributosTexto(Alignment::Natural, fuenteSubtitulo, colorDestacado));
        const QVariant individual = muestra->value("individual");
        // An absent value counts as false and prints "Shared exhibition".
        const bool esIndividual = presente(individual) && individual.toBool();
        contenido.append(
            (esIndividual ? QStringLiteral("Individual exhibition") : QStringLiteral("Shared exhibition")) +
                kLF + kLF + kLF,
            destacado);

        const Attributes centrado = atributosTexto(Alignment::Center, fuenteDestacado, colorNormal);
        // This space opens the centred paragraph. The photo needs the same attributes added by
        // hand, since adjuntoImagen returns it without a paragraph style; the last space and line
        // feed close the paragraph.
        contenido.append(QStringLiteral(" "), centrado);
        AttributedString foto = adjuntoImagen(imagenFiltrada(muestra), 250, 250);
        foto.addAttributes(centrado);
        contenido.append(foto);
        contenido.append(QStringLiteral(" ") + kLF, centrado);

        const QVariant lugar = muestra->value("lugar");
        if (presente(lugar)) contenido.append(kLF + kLF + lugar.toString(), destacado);
        if (const auto* curador = dynamic_cast<const KRMContactoMO*>(muestra->toOne("curador_rel"))) {
            const QVariant comun = curador->nombreComun();
            if (presente(comun)) contenido.append(kLF + kLF + comun.toString(), normal);
        }
        const QVariant fecha = muestra->value("fecha");
        if (presente(fecha))
            contenido.append(kLF + kLF + QStringLiteral("Opening: ") +
                                 formateoFecha.stringForObjectValue(fecha) + kLF + kLF,
                             normal);

        // The line feeds keep the table from starting inside the paragraph before it, which has no
        // line feed of its own when the date is absent.
        AttributedString bloque(kLF + kLF, normal);
        auto tabla = std::make_shared<TextTable>(4);
        tabla->layoutAlgorithm = TextTable::Layout::Fixed;
        tabla->collapsesBorders = true;
        const kit::data::ObjectList lineas =
            matrizDetObras ? matrizDetObras->arrangedObjects() : kit::data::ObjectList();
        // One line of another class drops all the artwork rows, not just its own. An empty list
        // passes the check and adds none.
        bool todasLineas = true;
        for (kit::data::Object* linea : lineas)
            todasLineas = todasLineas && dynamic_cast<KRMMuestraDetObraMO*>(linea);
        if (todasLineas) {
            int fila = 0;
            for (qsizetype i = 0; i < lineas.size(); ++i) {
                if (!LongJob::step(i, lineas.size())) break;
                const auto* obra = dynamic_cast<const KRMObraMO*>(lineas[i]->toOne("obra_rel"));
                // `fila` advances only for artworks found, so a skipped line leaves no gap: if the
                // second of three lines has no artwork, the other two take rows 0 and 1.
                if (!obra) continue;
                filas_.celdasObra(obra, tabla, fila, bloque);
                ++fila;
            }
        }
        contenido.append(bloque);
    }

    texto->setLayoutManager(std::make_unique<LayoutManager>());
    setTextStorage(std::move(texto));
}

// Accepts a null record, which gives the placeholder. A real photo keeps its pixel size as its
// size here; componer brings it into the 250 x 250 box through adjuntoImagen.
Image KRMEditorialMuestra::imagenFiltrada(const KRMMO* registro) const {
    const QImage foto = registro ? registro->fotoNS() : QImage();
    if (!foto.isNull()) return Image(foto, QSizeF(foto.size()));
    return Image(editoriales::noFoto(), QSizeF(250, 250));
}
