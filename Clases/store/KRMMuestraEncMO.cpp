/*
 * Stamps a new exhibition with the current date and computes two keys on request: the distinct
 * authors of the artworks shown, and one line of text with their names. Reads by key enter through
 * value(), which passes other keys to the base class. The text is built from the author list, and
 * its declared dependency follows the same path.
 */
#include "store/KRMMuestraEncMO.h"
#include "kit/core/Clock.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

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
    // Goes from shown entry to artwork to author. Entries without an artwork or author are
    // skipped, and authors keep the order of first appearance.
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
    QStringList nombres;
    for (kit::data::Object* autor : autores) {
        const QVariant nombre = autor->value("nombreComun");
        // Authors are distinct by object, so two unnamed ones give "Anonymous - Anonymous".
        nombres << (nombre.isValid() ? nombre.toString() : QStringLiteral("Anonymous"));
    }
    // By name, so the list reads the same on every run and in every report.
    std::stable_sort(nombres.begin(), nombres.end(), [](const QString& a, const QString& b) {
        // Names equal but for case are ordered by exact comparison: "Ana" comes before "ana".
        const int sinCaso = a.compare(b, Qt::CaseInsensitive);
        return sinCaso != 0 ? sinCaso < 0 : a < b;
    });
    return nombres.join(QStringLiteral(" - "));
}
