/*
 * Works out a contact's derived values: two forms of its name, its balance, its exhibitions and
 * prizes, and its sales. Requests by key arrive through value(), which routes the computed keys to
 * their methods and leaves the rest to KRMMO. Exhibitions and prizes are gathered from the
 * contact's artworks without repeats, and the ordered forms sort that result by date. Only the
 * full name is kept between calls; its inputs are compared again at each request, so no setter has
 * to clear it.
 */
#include "store/KRMContactoMO.h"

#include "store/KRMOperacionDetMO.h"

#include "kit/data/KeyReader.h"
#include "kit/data/RecordWalk.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

// The distinct records the artworks reach through `relacion`, then through `destino` when one is
// named, in the order met. Sized beforehand: a prolific artist reaches hundreds.
kit::data::ObjectList reunirUnaVez(const kit::data::ObjectList& obras, const QString& relacion,
                                   const QString& destino = {}) {
    // The lists are held so that the second pass reuses them. Their total is an upper bound:
    // artworks with 2, 0 and 3 records reserve 5 places, even if repeats leave fewer.
    QList<kit::data::ObjectList> alcanzados;
    alcanzados.reserve(obras.size());
    qsizetype cuantos = 0;
    for (kit::data::Object* obra : obras)
        cuantos += alcanzados.emplaceBack(obra->toMany(relacion)).size();
    kit::data::ObjectList lista;
    lista.reserve(cuantos);
    QSet<kit::data::Object*> vistos;
    vistos.reserve(cuantos);
    for (const kit::data::ObjectList& deLaObra : alcanzados)
        kit::data::forEachRecord(deLaObra, [&](kit::data::Object* registro) {
            // The hop may end in null, and such a link is dropped. Repeats are judged after the
            // hop, so two links to one exhibition count once.
            if (!destino.isEmpty()) registro = registro->toOne(destino);
            if (registro && !vistos.contains(registro)) {
                vistos.insert(registro);
                lista << registro;
            }
        });
    return lista;
}

} // namespace

QString KRMContactoMO::entidad() const {
    return QStringLiteral("Contact");
}

// Computed keys are answered before KRMMO is asked. A new one needs its line here and, if it is
// made from other keys, an entry in keyDependencies().
QVariant KRMContactoMO::value(const QString& key) const {
    if (key == u"nombreCompleto") return nombreCompleto();
    if (key == u"nombreComun") return nombreComun();
    if (key == u"saldo") return saldo();
    if (key == u"muestras") return QVariant::fromValue(muestras());
    if (key == u"muestrasOrdenadas") return QVariant::fromValue(muestrasOrdenadas());
    if (key == u"premios") return QVariant::fromValue(premios());
    if (key == u"premiosOrdenados") return QVariant::fromValue(premiosOrdenados());
    if (key == u"ventasImporte") return ventasImporte();
    if (key == u"obrasVendidas") return obrasVendidas();
    return KRMMO::value(key);
}

KRMContactoMO::KeyDependencies KRMContactoMO::keyDependencies() const {
    KeyDependencies dependencias = KRMMO::keyDependencies();
    const QStringList nombres{QStringLiteral("nombre"), QStringLiteral("apellido"),
                              QStringLiteral("empresaNombre"), QStringLiteral("esEmpresa")};
    dependencias["nombreCompleto"] << nombres;
    dependencias["nombreComun"] << nombres;
    // The inputs of these three totals lie on other records, not in the contact's own keys, so
    // they hang on actualizador instead.
    dependencias["obrasVendidas"] << QStringLiteral("actualizador");
    dependencias["ventasImporte"] << QStringLiteral("actualizador");
    dependencias["saldo"] << QStringLiteral("actualizador");
    return dependencias;
}

// The inputs and the result of one computation. An invalid valor is a result too: these inputs
// give no name.
struct KRMContactoMO::NombreHecho {
    QString nombre, apellido, empresa;
    QVariant esEmpresa;
    QVariant valor;
};

QVariant KRMContactoMO::nombreCompleto() const {
    static const kit::data::KeyReader claveNombre(QStringLiteral("nombre"));
    static const kit::data::KeyReader claveApellido(QStringLiteral("apellido"));
    static const kit::data::KeyReader claveEmpresa(QStringLiteral("empresaNombre"));
    static const kit::data::KeyReader claveEsEmpresa(QStringLiteral("esEmpresa"));
    // Whether it is a company matters only with both names.
    const auto esEmpresaCon = [this](const QString& n, const QString& a, const QString& e) {
        // Otherwise an invalid value stands in, so a change of esEmpresa on a contact with just
        // one of the two names leaves the kept name usable.
        return e.isEmpty() || (n.isEmpty() && a.isEmpty()) ? QVariant() : claveEsEmpresa.read(*this);
    };
    // A search asks for every artwork's author: the names are first recognised where the record
    // keeps them, with no copy. The name made keeps the texts it was made of, so a text kept at
    // the same place is the same text.
    if (const NombreHecho* hecho = nombreCompleto_.get()) {
        const auto mismo = [this](const kit::data::KeyReader& clave, const QString& hecho) {
            const std::optional<const QString*> texto = clave.textInPlace(*this);
            // With no text to look at in place nothing is proved, and the comparison by content
            // further down decides. A null pointer, by contrast, matches an empty text.
            if (!texto) return false;
            if (!*texto) return hecho.isEmpty();
            return (*texto)->constData() == hecho.constData() && (*texto)->size() == hecho.size();
        };
        if (mismo(claveNombre, hecho->nombre) && mismo(claveApellido, hecho->apellido) &&
            mismo(claveEmpresa, hecho->empresa) &&
            hecho->esEmpresa == esEmpresaCon(hecho->nombre, hecho->apellido, hecho->empresa))
            return hecho->valor;
    }
    // Here an empty text counts as missing.
    const QString n = claveNombre.readText(*this);
    const QString a = claveApellido.readText(*this);
    const QString e = claveEmpresa.readText(*this);
    const QVariant esEmpresa = esEmpresaCon(n, a, e);
    // Equal text held at another address fails the check in place but passes here, which spares
    // building the name again.
    if (const NombreHecho* hecho = nombreCompleto_.get(); hecho && hecho->nombre == n &&
                                                          hecho->apellido == a && hecho->empresa == e &&
                                                          hecho->esEmpresa == esEmpresa)
        return hecho->valor;

    QString persona;
    if (!n.isEmpty() && !a.isEmpty())
        persona = a + QStringLiteral(", ") + n;
    else if (!n.isEmpty())
        persona = n;
    else if (!a.isEmpty())
        persona = a;
    // Stays invalid when there is no name at all, or when a person and a company are both named
    // and esEmpresa has no value.
    QVariant valor;
    if (e.isEmpty())
        valor = persona.isEmpty() ? QVariant() : QVariant(persona);
    else if (persona.isEmpty())
        valor = e;
    else if (esEmpresa.isValid())
        valor = esEmpresa.toBool() ? e + u'(' + persona + u')' : persona + u'(' + e + u')';
    nombreCompleto_ = std::make_shared<const NombreHecho>(NombreHecho{n, a, e, esEmpresa, valor});
    return valor;
}

QVariant KRMContactoMO::nombreComun() const {
    // Here an empty text counts as present.
    const QVariant n = KRMMO::value(QStringLiteral("nombre"));
    const QVariant a = KRMMO::value(QStringLiteral("apellido"));
    const QVariant e = KRMMO::value(QStringLiteral("empresaNombre"));
    // Presence is tested with isValid(), so an empty nombre with apellido "Paz" gives " Paz",
    // where nombreCompleto() gives "Paz".
    QVariant persona;
    if (n.isValid() && a.isValid())
        persona = n.toString() + u' ' + a.toString();
    else if (n.isValid())
        persona = n;
    else if (a.isValid())
        persona = a;
    if (!e.isValid()) return persona;
    if (!persona.isValid()) return e;
    const QVariant esEmpresa = KRMMO::value(QStringLiteral("esEmpresa"));
    // Both names are present and nothing says which one the contact goes by, so the answer is
    // absent.
    if (!esEmpresa.isValid()) return {};
    return esEmpresa.toBool() ? e : persona;
}

QVariant KRMContactoMO::saldo() const {
    const QVariant suma = valueForKeyPath("operacion_enc_destino_rel.@sum.saldo");
    return suma.isValid() ? suma : QVariant(0.0);
}

kit::data::ObjectList KRMContactoMO::muestras() const {
    return reunirUnaVez(toMany("autoria_rel"), QStringLiteral("muestras_det_obras_rel"),
                        QStringLiteral("muestra_enc_rel"));
}

kit::data::ObjectList KRMContactoMO::muestrasOrdenadas() const {
    return ordenadosPorFecha(muestras());
}

kit::data::ObjectList KRMContactoMO::premios() const {
    return reunirUnaVez(toMany("autoria_rel"), QStringLiteral("premio_rel"));
}

kit::data::ObjectList KRMContactoMO::ordenadosPorFecha(kit::data::ObjectList registros) {
    // Each date read once, not at every comparison.
    static const kit::data::KeyReader fecha(QStringLiteral("fecha"));
    QList<QDateTime> fechas;
    fechas.reserve(registros.size());
    kit::data::forEachRecord(registros, [&](const kit::data::Object* registro) {
        fechas.append(fecha.readToCompare(*registro).toDateTime());
    });
    // Positions are sorted instead of records, so each one still finds its date in fechas. Dates
    // none, 2021, 2019 give the order 2, 1, 0.
    QList<qsizetype> orden(registros.size());
    std::iota(orden.begin(), orden.end(), 0);
    // Undated records go last, in the order they came.
    std::stable_sort(orden.begin(), orden.end(), [&fechas](qsizetype a, qsizetype b) {
        const QDateTime& fa = fechas[a];
        const QDateTime& fb = fechas[b];
        // Two undated records compare as equal both ways, as the sort requires, and stability then
        // keeps their order.
        if (!fa.isValid() || !fb.isValid()) return fa.isValid() && !fb.isValid();
        return fa < fb;
    });
    kit::data::ObjectList ordenados;
    ordenados.reserve(registros.size());
    for (const qsizetype i : orden)
        ordenados.append(registros[i]);
    return ordenados;
}

kit::data::ObjectList KRMContactoMO::premiosOrdenados() const {
    return ordenadosPorFecha(premios());
}

qint64 KRMContactoMO::ventasImporte() const {
    // The contact fills the %@, so lines are picked by their artwork's author, not by the
    // document's buyer. Truncating each line matters: 10.9 and 5.6 add up to 15, not 16.
    return KRMOperacionDetMO::sumaTruncada(*this, QStringLiteral("obra_rel.autor_rel == %@"),
                                           QStringLiteral("importe"));
}

qint64 KRMContactoMO::obrasVendidas() const {
    return KRMOperacionDetMO::sumaTruncada(*this, QStringLiteral("obra_rel.autor_rel == %@"),
                                           QStringLiteral("cantidad"));
}
