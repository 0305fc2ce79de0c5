#include "store/KRMContactoMO.h"

#include "store/KRMOperacionDetMO.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

void agregarUnaVez(kit::data::ObjectList& lista, QSet<kit::data::Object*>& vistos,
                   kit::data::Object* registro) {
    if (vistos.contains(registro)) return;
    vistos.insert(registro);
    lista << registro;
}

} // namespace

QString KRMContactoMO::entidad() const {
    return QStringLiteral("Contact");
}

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
    dependencias["obrasVendidas"] << QStringLiteral("actualizador");
    dependencias["ventasImporte"] << QStringLiteral("actualizador");
    dependencias["saldo"] << QStringLiteral("actualizador");
    return dependencias;
}

QVariant KRMContactoMO::nombreCompleto() const {
    // Here an empty text counts as missing.
    const QString n = KRMMO::value(QStringLiteral("nombre")).toString();
    const QString a = KRMMO::value(QStringLiteral("apellido")).toString();
    const QString e = KRMMO::value(QStringLiteral("empresaNombre")).toString();
    QString persona;
    if (!n.isEmpty() && !a.isEmpty())
        persona = a + QStringLiteral(", ") + n;
    else if (!n.isEmpty())
        persona = n;
    else if (!a.isEmpty())
        persona = a;
    if (e.isEmpty()) return persona.isEmpty() ? QVariant() : QVariant(persona);
    if (persona.isEmpty()) return e;
    const QVariant esEmpresa = KRMMO::value(QStringLiteral("esEmpresa"));
    if (!esEmpresa.isValid()) return {};
    return esEmpresa.toBool() ? e + u'(' + persona + u')' : persona + u'(' + e + u')';
}

QVariant KRMContactoMO::nombreComun() const {
    // Here an empty text counts as present.
    const QVariant n = KRMMO::value(QStringLiteral("nombre"));
    const QVariant a = KRMMO::value(QStringLiteral("apellido"));
    const QVariant e = KRMMO::value(QStringLiteral("empresaNombre"));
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
    if (!esEmpresa.isValid()) return {};
    return esEmpresa.toBool() ? e : persona;
}

QVariant KRMContactoMO::saldo() const {
    const QVariant suma = valueForKeyPath("operacion_enc_destino_rel.@sum.saldo");
    return suma.isValid() ? suma : QVariant(0.0);
}

kit::data::ObjectList KRMContactoMO::muestras() const {
    kit::data::ObjectList lista;
    QSet<kit::data::Object*> vistas;
    for (kit::data::Object* obra : toMany("autoria_rel"))
        for (kit::data::Object* entrada : obra->toMany("muestras_det_obras_rel"))
            if (kit::data::Object* muestra = entrada->toOne("muestra_enc_rel"))
                agregarUnaVez(lista, vistas, muestra);
    return lista;
}

kit::data::ObjectList KRMContactoMO::muestrasOrdenadas() const {
    return ordenadosPorFecha(muestras());
}

kit::data::ObjectList KRMContactoMO::premios() const {
    kit::data::ObjectList lista;
    QSet<kit::data::Object*> vistos;
    for (kit::data::Object* obra : toMany("autoria_rel"))
        for (kit::data::Object* premio : obra->toMany("premio_rel"))
            agregarUnaVez(lista, vistos, premio);
    return lista;
}

kit::data::ObjectList KRMContactoMO::ordenadosPorFecha(kit::data::ObjectList registros) {
    // Each date read once, not at every comparison.
    QList<QDateTime> fechas;
    fechas.reserve(registros.size());
    for (kit::data::Object* registro : registros)
        fechas.append(registro->value("fecha").toDateTime());
    QList<qsizetype> orden(registros.size());
    std::iota(orden.begin(), orden.end(), 0);
    // Undated records go last, in the order they came.
    std::stable_sort(orden.begin(), orden.end(), [&fechas](qsizetype a, qsizetype b) {
        const QDateTime& fa = fechas[a];
        const QDateTime& fb = fechas[b];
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
    return KRMOperacionDetMO::sumaTruncada(*this, QStringLiteral("obra_rel.autor_rel == %@"),
                                           QStringLiteral("importe"));
}

qint64 KRMContactoMO::obrasVendidas() const {
    return KRMOperacionDetMO::sumaTruncada(*this, QStringLiteral("obra_rel.autor_rel == %@"),
                                           QStringLiteral("cantidad"));
}
