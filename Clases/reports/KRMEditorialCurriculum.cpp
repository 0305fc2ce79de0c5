#include "reports/KRMEditorialCurriculum.h"

#include "reports/Editoriales.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMPrensaMO.h"

#include "kit/data/AttributedText.h"

using namespace kit::text;
using editoriales::presente;

namespace {

const QString kLF(AttributedString::kLineFeed);
const QString kTAB(QChar(0x0009));

QString textoDe(const kit::data::Object* registro, const char* clave) {
    const QVariant valor = registro->value(QLatin1String(clave));
    return presente(valor) ? valor.toString() : QString();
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

        // One line of a list: the year and a tab when dated, then three texts between blanks.
        const auto linea = [this, &contenido, &normal](const kit::data::Object* registro, const char* a,
                                                       const char* b, const char* c) {
            QString texto = kLF;
            const QVariant fecha = registro->value(QStringLiteral("fecha"));
            if (presente(fecha)) texto += formateoAño.stringForObjectValue(fecha) + kTAB;
            texto += textoDe(registro, a) + u' ' + textoDe(registro, b) + u' ' + textoDe(registro, c);
            contenido.append(texto, normal);
        };

        const QVariant comun = contacto->nombreComun();
        if (presente(comun)) contenido.append(comun.toString(), titulo);
        contenido.append(kLF + QStringLiteral("Curriculum") + kLF, subtitulo);

        const QVariant biografia = contacto->value(QStringLiteral("biografia"));
        if (biografia.metaType() == QMetaType::fromType<kit::AttributedText>()) {
            const QString texto = biografia.value<kit::AttributedText>().string().trimmed();
            if (!texto.isEmpty()) {
                contenido.append(kLF + kLF + QStringLiteral("Biography") + kLF, destacado);
                contenido.append(texto, normal);
            }
        }

        // Dated records in date order, undated ones after them, equal dates as they came.
        const kit::data::ObjectList premios = contacto->premiosOrdenados();
        if (!premios.isEmpty()) {
            contenido.append(kLF + kLF + QStringLiteral("Contests"), destacado);
            for (const kit::data::Object* premio : premios)
                linea(premio, "nombre", "lugar", "premio");
        }

        const kit::data::ObjectList muestras = contacto->muestrasOrdenadas();
        if (!muestras.isEmpty()) {
            contenido.append(kLF + kLF + QStringLiteral("Exibitions"), destacado);
            for (const kit::data::Object* muestra : muestras)
                linea(muestra, "tipo", "nombre", "lugar");
        }

        QList<const KRMPrensaMO*> resenas;
        bool todasResenas = true;
        for (kit::data::Object* registro :
             matrizPrensa ? matrizPrensa->arrangedObjects() : kit::data::ObjectList()) {
            const auto* resena = dynamic_cast<const KRMPrensaMO*>(registro);
            todasResenas = todasResenas && resena;
            resenas << resena;
        }
        if (todasResenas && !resenas.isEmpty()) {
            contenido.append(kLF + kLF + QStringLiteral("Reviews"), destacado);
            for (const KRMPrensaMO* resena : resenas)
                linea(resena, "medio", "nombre", "autor");
        }
    }

    almacen->setLayoutManager(std::make_unique<LayoutManager>());
    setTextStorage(std::move(almacen));
}
