#include "reports/KRMEditorialContacto.h"

#include "reports/Editoriales.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/data/AttributedText.h"

using namespace kit::text;
using editoriales::presente;

namespace {

const QString kLF(AttributedString::kLineFeed);

// Serves both as the photo cell's row span and as the limit for the narrower value cells; the two
// uses have to agree or cells would overlap.
constexpr int kFilasJuntoAFoto = 3;

bool verdadero(const QVariant& valor) {
    return presente(valor) && valor.toBool();
}

// The plain characters of an attributed text without the blanks and line breaks around them;
// anything else, or nothing left, is no text.
std::optional<QString> textoPlano(const QVariant& valor) {
    if (valor.metaType() != QMetaType::fromType<kit::AttributedText>()) return std::nullopt;
    const QString texto = valor.value<kit::AttributedText>().string().trimmed();
    if (texto.isEmpty()) return std::nullopt;
    return texto;
}

std::optional<QString> texto(const QVariant& valor) {
    // Unlike textoPlano, this keeps a value that is set but holds empty text.
    if (!presente(valor)) return std::nullopt;
    return valor.toString();
}

} // namespace

KRMEditorialContacto::KRMEditorialContacto(KRMContrladorMatrizConFotos* matrizContactos)
    : matrizContactos(matrizContactos) {}

void KRMEditorialContacto::componer() {
    const kit::data::ObjectList elegidos =
        matrizContactos ? matrizContactos->selectedObjects() : kit::data::ObjectList();
    const auto* contacto =
        elegidos.isEmpty() ? nullptr : dynamic_cast<const KRMContactoMO*>(elegidos.first());
    if (!contacto) return;

    auto almacen = std::make_unique<TextStorage>();
    AttributedString& contenido = almacen->text();

    const QVariant comun = contacto->nombreComun();
    if (presente(comun)) {
        setTituloDocumento(comun.toString());
        contenido.append(comun.toString(), atributosTexto(Alignment::Natural, fuenteTitulo, colorDestacado));
    }

    QString roles = kLF;
    QString separador;
    const std::pair<const char*, const char*> papeles[] = {
        {"artista", "Artist"}, {"galeria", "Gallery/Dealer"}, {"coleccionista", "Collector"}};
    for (const auto& [clave, nombre] : papeles) {
        if (!verdadero(contacto->value(QLatin1String(clave)))) continue;
        roles += separador + QLatin1String(nombre);
        separador = QStringLiteral(" - ");
    }
    roles += kLF;
    contenido.append(roles, atributosTexto(Alignment::Natural, fuenteSubtitulo, colorDestacado));

    AttributedString bloque(kLF + kLF, atributosTexto(Alignment::Natural, fuenteNormal, colorNormal));
    auto tabla = std::make_shared<TextTable>(3);
    tabla->layoutAlgorithm = TextTable::Layout::Fixed;
    tabla->collapsesBorders = true;

    const std::pair<const char*, const char*> filas[] = {
        {"Street:", "calle"}, {"City:", "ciudad"},     {"State:", "estado"},
        {"Zip:", "postal"},   {"Country:", "pais"},    {"Tel:", "telefono"},
        {"Fax:", "fax"},      {"Mobile:", "celular"},  {"Nacionality:", "nacionalidad"},
        {"Email:", "email"},  {"Webpage:", "webpage"}, {"Description:", "descripcion"},
        {"Notes:", "notas"}};
    int fila = 0;
    for (const auto& [etiqueta, clave] : filas) {
        bloque.append(celdaTexto(QLatin1String(etiqueta), tabla, fuenteTablaDestacada, std::nullopt,
                                 std::nullopt, std::nullopt, fila, 1, 0, 1, Alignment::Natural,
                                 VerticalAlignment::Baseline, 50));
        const QVariant valor = contacto->value(QLatin1String(clave));
        const bool rico = fila >= 11;
        // The photo takes column 2 beside the first rows, so their values keep to column 1.
        const int ancho = fila < kFilasJuntoAFoto ? 1 : 2;
        bloque.append(celdaTexto(rico ? textoPlano(valor) : texto(valor), tabla, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt, fila, 1, 1, ancho, Alignment::Natural,
                                 VerticalAlignment::Baseline, 0));
        if (fila == 0)
            bloque.append(celdaImagen(imagenContacto(contacto), tabla, std::nullopt, std::nullopt, 0,
                                      kFilasJuntoAFoto, 2, 1, Alignment::Center, VerticalAlignment::Middle,
                                      72, 72));
        ++fila;
    }
    contenido.append(bloque);

    almacen->setLayoutManager(std::make_unique<LayoutManager>());
    setTextStorage(std::move(almacen));
}

Image KRMEditorialContacto::imagenContacto(const KRMContactoMO* contacto) const {
    // No contact, no path and a file that gives no image all end at the placeholder.
    const QString ruta = contacto ? contacto->fotoNormalRuta() : QString();
    if (!ruta.isEmpty()) {
        // Decoded no larger than its cell prints it.
        const Image foto = Image::fromFile(ruta, QSizeF(72, 72));
        if (!foto.isNull()) return foto;
    }
    return Image(editoriales::noFoto(), QSizeF(72, 72));
}
