/*
 * Writes the first contract selected in its controller as running text: title, validity dates,
 * then body. componer fills a TextStorage of its own through a reference to its text, and hands it
 * to the base class only at the end, once a layout manager is attached. When nothing is selected,
 * or the first object is not a KRMRepresentacionMO, it returns before it sets a title or a
 * storage.
 */
#include "reports/KRMEditorialContrato.h"

#include "reports/Editoriales.h"
#include "store/KRMRepresentacionMO.h"

#include "kit/controllers/ArrayController.h"

using namespace kit::text;
using editoriales::presente;

namespace {

const QString kLF(AttributedString::kLineFeed);

} // namespace

KRMEditorialContrato::KRMEditorialContrato(kit::controllers::ArrayController* matrizContratos)
    : matrizContratos(matrizContratos) {}

void KRMEditorialContrato::componer() {
    auto texto = std::make_unique<TextStorage>();
    AttributedString& contenido = texto->text();

    const kit::data::ObjectList elegidos =
        matrizContratos ? matrizContratos->selectedObjects() : kit::data::ObjectList();
    const auto* contrato =
        elegidos.isEmpty() ? nullptr : dynamic_cast<const KRMRepresentacionMO*>(elegidos.first());
    if (!contrato) return;

    const QVariant titulo = contrato->value("titulo");
    if (presente(titulo)) setTituloDocumento(titulo.toString());
    contenido.append(presente(titulo) ? titulo.toString() : QString(),
                     atributosTexto(Alignment::Natural, fuenteTitulo, colorDestacado));
    contenido.append(kLF, atributosTexto(Alignment::Natural, fuenteSubtitulo, colorDestacado));

    const QVariant firma = contrato->value("fecha_firma");
    // The end date is read only when there is a start date: a contract with just fecha_vencimiento
    // prints no validity line, and one with just fecha_firma prints "Valid from: " and that date.
    if (presente(firma)) {
        QString vigencia = QStringLiteral("Valid from: ") + formateoFecha.stringForObjectValue(firma);
        const QVariant vencimiento = contrato->value("fecha_vencimiento");
        if (presente(vencimiento))
            vigencia += QStringLiteral(" to: ") + formateoFecha.stringForObjectValue(vencimiento);
        contenido.append(vigencia + kLF + kLF + kLF,
                         atributosTexto(Alignment::Natural, fuenteDestacado, colorDestacado));
    }

    if (const std::optional<QString> cuerpo = editoriales::cuerpoPlano(contrato->value("cuerpo")))
        contenido.append(*cuerpo, atributosTexto(Alignment::Natural, fuenteNormal, colorNormal));

    texto->setLayoutManager(std::make_unique<LayoutManager>());
    setTextStorage(std::move(texto));
}
