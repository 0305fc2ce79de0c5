/*
 * Gives a new artwork its number, dates and units from the current environment, and computes its
 * codes, size text and copy counts on request. value() routes the computed keys to their methods,
 * and those methods read stored attributes through KRMMO::value. The copies still available derive
 * from the copies sold, and the oversold flag from the copies available, so a change in the sales
 * travels along that chain.
 */
#include "store/KRMObraMO.h"
#include "store/KRMEntorno.h"

#include "kit/core/Clock.h"

namespace {

// The space separators (the no-break space among them) and the tab; line breaks do not count.
bool esBlanco(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// An empty text has no visible character either, so it answers false.
bool tieneTextoVisible(const QString& texto) {
    for (QChar c : texto)
        if (!esBlanco(c)) return true;
    return false;
}

QString medida(double valor, const QVariant& unidad) {
    // Two decimals of the single-precision size, with a point whatever the locale.
    const QString numero = QString::asprintf("%.2f", double(float(valor)));
    // An absent unit shows as "--", so a size of 50 without one reads "50.00 --".
    return numero + u' ' + (unidad.isValid() ? unidad.toString() : QStringLiteral("--"));
}

} // namespace

QString KRMObraMO::entidad() const {
    return QStringLiteral("Artwork");
}

void KRMObraMO::awakeFromInsert() {
    KRMMO::awakeFromInsert();
    KRMEntorno* entorno = KRMEntorno::actual();
    // Without an environment the artwork keeps only what the base class set: no number, dates or
    // units.
    if (!entorno) return;
    setValue("codigoNumerico", entorno->nuevoPunteroObras());
    setValue("fecha_incorporacion", kit::Clock::now());
    setValue("fecha_realizacion", kit::Clock::now());
    setValue("anchoUnidad", entorno->unidadMedida());
    setValue("altoUnidad", entorno->unidadMedida());
    setValue("profundoUnidad", entorno->unidadMedida());
    setValue("pesoUnidad", entorno->unidadPeso());
}

QVariant KRMObraMO::value(const QString& key) const {
    if (key == u"codigoKRM") return codigoKRM();
    if (key == u"codigoSetter") return codigoSetter();
    if (key == u"medidas") return medidas();
    if (key == u"copiasVendidas") return copiasVendidas();
    if (key == u"copiasDisponibles") return copiasDisponibles();
    if (key == u"sobrevendida") return sobrevendida();
    return KRMMO::value(key);
}

void KRMObraMO::setValue(const QString& key, const QVariant& value) {
    // This key is not stored under its own name: the text goes to "codigoParticular", and reading
    // the key back may answer the automatic code instead.
    if (key == u"codigoSetter") {
        setCodigoSetter(value);
        return;
    }
    KRMMO::setValue(key, value);
}

KRMObraMO::KeyDependencies KRMObraMO::keyDependencies() const {
    KeyDependencies dependencias = KRMMO::keyDependencies();
    dependencias["copiasVendidas"] << QStringLiteral("actualizador");
    // Dependencies chain: "actualizador" makes "copiasVendidas" stale, which makes this key stale,
    // and then "sobrevendida".
    dependencias["copiasDisponibles"] << QStringLiteral("copiasVendidas") << QStringLiteral("copiasALaVenta");
    dependencias["sobrevendida"] << QStringLiteral("copiasDisponibles");
    dependencias["codigoSetter"] << QStringLiteral("codigoParticular") << QStringLiteral("codigoKRM");
    dependencias["codigoKRM"] << QStringLiteral("codigoNumerico");
    // Without these a shown measure would stay as it was while its size or unit is edited.
    dependencias["medidas"] << QStringLiteral("ancho") << QStringLiteral("alto") << QStringLiteral("profundo")
                            << QStringLiteral("anchoUnidad") << QStringLiteral("altoUnidad")
                            << QStringLiteral("profundoUnidad");
    return dependencias;
}

QString KRMObraMO::codigoKRM() const {
    // A missing number converts to 0 and gives "KRM-0".
    return QStringLiteral("KRM-") + QString::number(KRMMO::value("codigoNumerico").toLongLong());
}

QString KRMObraMO::codigoSetter() const {
    const QVariant particular = KRMMO::value("codigoParticular");
    // The user's code is returned as typed, with its outer blanks; the test only decides whether
    // to use it.
    if (particular.isValid() && tieneTextoVisible(particular.toString())) return particular.toString();
    return codigoKRM();
}

void KRMObraMO::setCodigoSetter(const QVariant& codigo) {
    KRMMO::setValue("codigoParticular", codigo);
}

QString KRMObraMO::medidas() const {
    struct Lado {
        const char* tamano;
        const char* unidad;
    };
    static constexpr Lado lados[] = {
        {"ancho", "anchoUnidad"}, {"alto", "altoUnidad"}, {"profundo", "profundoUnidad"}};
    QString texto;
    for (const Lado& lado : lados) {
        const QVariant tamano = KRMMO::value(QLatin1String(lado.tamano));
        // Tested in single precision, like the printed figure. The negated comparison also leaves
        // out a size that is not a number.
        if (!tamano.isValid() || !(float(tamano.toDouble()) > 0.0f)) continue;
        // The separator goes in only after a first side was written, so a missing width leaves no
        // leading " x ".
        if (!texto.isEmpty()) texto += QStringLiteral(" x ");
        texto += medida(tamano.toDouble(), KRMMO::value(QLatin1String(lado.unidad)));
    }
    return texto;
}

double KRMObraMO::copiasVendidas() const {
    const QVariant suma = valueForKeyPath("operacion_det_rel.@sum.cantidad");
    bool esNumero = false;
    // A sum that is absent or does not convert to a number counts as no copies sold.
    const double cantidad = suma.toDouble(&esNumero);
    return esNumero ? cantidad : 0.0;
}

qint64 KRMObraMO::copiasDisponibles() const {
    const QVariant aLaVenta = KRMMO::value("copiasALaVenta");
    // Absent and 0 both mean unlimited, so a limit of zero copies cannot be expressed.
    if (!aLaVenta.isValid() || aLaVenta.toLongLong() == 0) return sinLimite;
    // The sold quantity is truncated before subtracting: 10 for sale and 2.5 sold leave 8. The
    // result may be negative, as 3 for sale and 5 sold give -2, and sobrevendida() relies on that.
    return aLaVenta.toLongLong() - qint64(copiasVendidas());
}

bool KRMObraMO::sobrevendida() const {
    const QVariant aLaVenta = KRMMO::value("copiasALaVenta");
    // An absent limit passes this test, but copiasDisponibles() then answers sinLimite, so the
    // result is false as well.
    if (aLaVenta.isValid() && aLaVenta.toLongLong() == 0) return false;
    return copiasDisponibles() < 0;
}
