#include "QORImagenes.h"

#include "kit/data/Numbers.h"
#include "kit/image/Adjustments.h"
#include "kit/image/Decoding.h"

#include <QString>

#include <climits>
#include <cmath>

namespace {

// A number, or a text holding one, read as a single-precision float; anything else is neutral.
double valorDe(const QVariantMap& filtro, const char* clave, float neutro) {
    const QVariant valor = filtro.value(QString::fromLatin1(clave));
    if (kit::isInteger(valor)) return valor.toFloat();
    if (kit::isNumber(valor)) return float(kit::doubleValue(valor));
    if (valor.typeId() == QMetaType::QString) {
        bool ok = false;
        const float leido = valor.toString().trimmed().toFloat(&ok);
        return ok ? leido : neutro;
    }
    return neutro;
}

} // namespace

QImage QORImagenes::imagenCGDesdeURL(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    return kit::image::decodeFull(url.toLocalFile());
}

QImage QORImagenes::miniaturaCGDesdeURL(const QUrl& url, double maximo) {
    if (!url.isLocalFile() || !(maximo >= 1)) return {};
    const int lado = maximo >= double(INT_MAX) ? INT_MAX : int(std::floor(maximo));
    return kit::image::decodeBounded(url.toLocalFile(), lado);
}

QImage QORImagenes::aplicarFiltro(const QImage& imagen, const QVariantMap& filtro) {
    // The five values, neutral when absent or not numeric.
    kit::image::Adjustments ajustes;
    ajustes.brightness = valorDe(filtro, "brillo", 0);
    ajustes.contrast = valorDe(filtro, "contraste", 1);
    ajustes.saturation = valorDe(filtro, "saturacion", 1);
    ajustes.exposure = valorDe(filtro, "exposicion", 0);
    ajustes.rotation = valorDe(filtro, "rotacion", 0);

    // Exposure, then colour controls, then the turn about the origin. A QImage always starts at the
    // origin, so the final move back to it has nothing to do.
    return kit::image::adjusted(imagen, ajustes);
}
