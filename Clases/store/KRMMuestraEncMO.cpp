#include "store/KRMMuestraEncMO.h"
#include "kit/core/Clock.h"

#include <QSet>

QString KRMMuestraEncMO::entidad() const {
    return QStringLiteral("Exhibition");
}

void KRMMuestraEncMO::awakeFromInsert() {
    KRMMO::awakeFromInsert();
    setValue("fecha", kit::Clock::now());
}

QVariant KRMMuestraEncMO::value(const QString& key) const {
    if (key == u"artistas") return QVariant::fromValue(artistas());
    if (key == u"listadoDeArtistas") return listadoDeArtistas();
    return KRMMO::value(key);
}

KRMMuestraEncMO::KeyDependencies KRMMuestraEncMO::keyDependencies() const {
    KeyDependencies dependencias = KRMMO::keyDependencies();
    dependencias["artistas"] << QStringLiteral("muestra_det_obras_rel") << QStringLiteral("actualizador");
    dependencias["listadoDeArtistas"] << QStringLiteral("artistas") << QStringLiteral("actualizador");
    return dependencias;
}

kit::data::ObjectList KRMMuestraEncMO::artistas() const {
    kit::data::ObjectList autores;
    QSet<kit::data::Object*> vistos;
    for (kit::data::Object* mostrada : toMany("muestra_det_obras_rel")) {
        kit::data::Object* obra = mostrada->toOne("obra_rel");
        kit::data::Object* autor = obra ? obra->toOne("autor_rel") : nullptr;
        if (!autor || vistos.contains(autor)) continue;
        vistos.insert(autor);
        autores << autor;
    }
    return autores;
}

QString KRMMuestraEncMO::listadoDeArtistas() const {
    const kit::data::ObjectList autores = artistas();
    if (autores.isEmpty()) return QStringLiteral("No artist");
    QString listado;
    QString separador;
    for (kit::data::Object* autor : autores) {
        const QVariant nombre = autor->value("nombreComun");
        listado += separador + (nombre.isValid() ? nombre.toString() : QStringLiteral("Anonymous"));
        separador = QStringLiteral(" - ");
    }
    return listado;
}
