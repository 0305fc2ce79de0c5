/*
 * Composes a contact's curriculum as one run of text, section after section, and installs it as
 * the storage to print. componer takes the first selected contact, prepares four sets of
 * attributes, and writes name, biography, contests, exhibitions and reviews in that order. The
 * three lists share one lambda, which differs between them only in the keys it reads, and a cache
 * of formatted years. A section without content leaves out its heading too.
 */
#include "reports/KRMEditorialCurriculum.h"

#include "reports/Editoriales.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMPrensaMO.h"

#include "kit/core/Clock.h"
#include "kit/data/AttributedText.h"
#include "kit/data/KeyReader.h"
#include "kit/data/RecordWalk.h"

using namespace kit::text;
using editoriales::presente;

namespace {

using kit::data::KeyReader;

const QString kLF(AttributedString::kLineFeed);

// Each key looked up once for all the records of a list.
const KeyReader kFecha(QStringLiteral("fecha"));
const KeyReader kNombre(QStringLiteral("nombre"));
const KeyReader kLugar(QStringLiteral("lugar"));
const KeyReader kPremio(QStringLiteral("premio"));
const KeyReader kTipo(QStringLiteral("tipo"));
const KeyReader kMedio(QStringLiteral("medio"));
const KeyReader kAutor(QStringLiteral("autor"));

// Appends nothing when the value is missing. The caller adds the blanks between fields itself, so
// a missing middle field leaves two blanks in a row.
void agregarTexto(QString& texto, const kit::data::Object& registro, const KeyReader& clave) {
    const QVariant valor = clave.read(registro);
    if (presente(valor)) texto += valor.toString();
}

} // namespace

KRMEditorialCurriculum::KRMEditorialCurriculum(KRMContrladorMatrizConFotos* matrizContactos,
                                               KRMContrladorMatrizConFotos* matrizPrensa)
    : matrizContactos(matrizContactos)
    , matrizPrensa(matrizPrensa) {}

void KRMEditorialCurriculum::componer() {
    auto almacen = std::make_unique<TextStorage>();
    AttributedString& contenido = almacen->text();

    const kit::data::ObjectList elegidos =
        matrizContactos ? matrizContactos->selectedObjects() : kit::data::ObjectList();
    const auto* contacto =
        elegidos.isEmpty() ? nullptr : dynamic_cast<const KRMContactoMO*>(elegidos.first());
    if (contacto) {
        const Attributes titulo = atributosTexto(Alignment::Natural, fuenteTitulo, colorDestacado);
        const Attributes subtitulo = atributosTexto(Alignment::Natural, fuenteSubtitulo, colorDestacado);
        const Attributes destacado = atributosTexto(Alignment::Natural, fuenteDestacado, colorDestacado);
        const Attributes normal = atributosTexto(Alignment::Natural, fuenteNormal, colorNormal);

        // A year is formatted once: a CV repeats few of them.
        QHash<int, QString> años;
        // The cache is keyed by the local year, which holds as long as formateoAño prints nothing
        // finer than the year. The reference returned points into the hash and a later insert may
        // invalidate it, so the caller must copy the text at once, as lineas does.
        const auto textoDelAño = [this, &años](const QVariant& fecha) -> const QString& {
            const int año = kit::Clock::localYear(fecha.toDateTime());
            auto hallado = años.constFind(año);
            if (hallado == años.cend()) hallado = años.insert(año, formateoAño.stringForObjectValue(fecha));
            return *hallado;
        };
        // The lines of a list, one run: each the year and a tab when dated, then three texts
        // between blanks.
        const auto lineas = [&contenido, &normal, &textoDelAño](const auto& registros, const KeyReader& a,
                                                                const KeyReader& b, const KeyReader& c) {
            QString texto;
            texto.reserve(registros.size() * 48);
            kit::data::forEachRecord(registros, [&](const kit::data::Object* registro) {
                // The line feed opens the line instead of closing it, which is why the list
                // headings are appended without one. A prize dated 2019 with name N, no place and
                // prize P gives a line feed, "2019", a tab, then "N", two blanks and "P". Without
                // a date the line starts directly at the name.
                texto += kLF;
                const QVariant fecha = kFecha.readToCompare(*registro);
                if (presente(fecha)) {
                    texto += textoDelAño(fecha);
                    texto += u'\t';
                }
                agregarTexto(texto, *registro, a);
                texto += u' ';
                agregarTexto(texto, *registro, b);
                texto += u' ';
                agregarTexto(texto, *registro, c);
            });
            // The whole list goes in with a single append, since its lines all share the same
            // attributes.
            contenido.append(texto, normal);
        };

        const QVariant comun = contacto->nombreComun();
        if (presente(comun)) {
            setTituloDocumento(QStringLiteral("Curriculum: ") + comun.toString());
            contenido.append(comun.toString(), titulo);
        }
        // Written even when the contact has no name; in that case the document title is left as it
        // was.
        contenido.append(kLF + QStringLiteral("Curriculum") + kLF, subtitulo);

        const QVariant biografia = contacto->value(QStringLiteral("biografia"));
        // Only a value stored as AttributedText counts as a biography; a plain string under this
        // key is passed over.
        if (biografia.metaType() == QMetaType::fromType<kit::AttributedText>()) {
            const QString texto = biografia.value<kit::AttributedText>().string().trimmed();
            // Tested after trimming, so a biography made only of blanks or line breaks prints no
            // heading.
            if (!texto.isEmpty()) {
                contenido.append(kLF + kLF + QStringLiteral("Biography") + kLF, destacado);
                contenido.append(texto, normal);
            }
        }

        // Dated records in date order, undated ones after them, equal dates as they came.
        const kit::data::ObjectList premios = contacto->premiosOrdenados();
        if (!premios.isEmpty()) {
            contenido.append(kLF + kLF + QStringLiteral("Contests"), destacado);
            lineas(premios, kNombre, kLugar, kPremio);
        }

        const kit::data::ObjectList muestras = contacto->muestrasOrdenadas();
        if (!muestras.isEmpty()) {
            contenido.append(kLF + kLF + QStringLiteral("Exibitions"), destacado);
            lineas(muestras, kTipo, kNombre, kLugar);
        }

        QList<const KRMPrensaMO*> resenas;
        bool todasResenas = true;
        for (kit::data::Object* registro :
             matrizPrensa ? matrizPrensa->arrangedObjects() : kit::data::ObjectList()) {
            const auto* resena = dynamic_cast<const KRMPrensaMO*>(registro);
            // One record that is null or not a KRMPrensaMO turns the flag off for good, and the
            // whole section is then left out. The failed cast is still added to the list as a null
            // pointer, so the list may be walked only after the flag has been checked.
            todasResenas = todasResenas && resena;
            resenas << resena;
        }
        if (todasResenas && !resenas.isEmpty()) {
            contenido.append(kLF + kLF + QStringLiteral("Reviews"), destacado);
            lineas(resenas, kMedio, kNombre, kAutor);
        }
    }

    // Outside the contact block on purpose of the result: with no contact selected, an empty
    // storage still replaces the previous one.
    almacen->setLayoutManager(std::make_unique<LayoutManager>());
    setTextStorage(std::move(almacen));
}
