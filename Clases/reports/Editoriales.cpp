/*
 * Supplies what several reports need from outside their own records: the theme's placeholder
 * picture and an artwork's measurements as ready-made strings.
 */
#include "reports/Editoriales.h"

#include "shell/KRMDelegado.h"
#include "shell/KRMTema.h"
#include "store/KRMObraMO.h"

#include "kit/format/Formatter.h"

#include <QImage>

namespace editoriales {

QImage noFoto() {
    if (KRMDelegado* delegado = KRMDelegado::delegado(); delegado && delegado->tema())
        return delegado->tema()->noFoto();
    return KRMTema().noFoto();
}

QStringList medidas(const KRMObraMO* obra, const kit::Formatter& formato) {
    QStringList piezas;
    for (const auto& [numero, unidad] :
         {std::pair{"ancho", "anchoUnidad"}, std::pair{"alto", "altoUnidad"},
          std::pair{"profundo", "profundoUnidad"}, std::pair{"peso", "pesoUnidad"}}) {
        const QVariant valor = obra->value(QString::fromLatin1(numero));
        const QVariant texto = obra->value(QString::fromLatin1(unidad));
        // A number without its unit, or a unit without its number, is left out; 30 with the unit
        // cm becomes "30 cm" when the formatter writes 30 plainly.
        if (!presente(valor) || !presente(texto)) continue;
        piezas << formato.stringForObjectValue(valor) + u' ' + texto.toString();
    }
    return piezas;
}

} // namespace editoriales
