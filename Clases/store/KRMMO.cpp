/*
 * Derives a record's photo paths, URLs and pictures from its stored registroId, fotoNombre and
 * fotoFiltroDiccionario, and answers them by key. Nothing derived is cached: a path is rebuilt
 * from the current KRMEntorno at each call, and a picture is read again from that path. The
 * accessors read stored fields through Object::value, which bypasses the override here. After the
 * photo files change, raising versionImagen marks the paths as changed, and through them the URLs
 * and the two derived pictures.
 */
#include "store/KRMMO.h"

#include "store/KRMEntorno.h"
#include "store/QORImagenes.h"

#include <QPainter>

namespace {

QUrl urlDe(const QString& ruta) {
    return ruta.isEmpty() ? QUrl() : QUrl::fromLocalFile(ruta);
}

// The folder of the photo files, inside the data folder.
QString carpetaImagenes(KRMEntorno& entorno) {
    // The trailing slash matters, because callers append the file name directly.
    return entorno.applicationSupportFolder() + QStringLiteral("/imagenes/");
}

} // namespace

QString KRMMO::entidad() const {
    return QStringLiteral("Record");
}

// An empty path or URL and a null picture become an invalid QVariant, so a reader by key sees an
// absent value. versionImagen and imagenUID are answered even when unset, as 0 and "0".
QVariant KRMMO::value(const QString& key) const {
    const auto opcional = [](const auto& valor) { return valor.isEmpty() ? QVariant() : QVariant(valor); };
    const auto imagen = [](const QImage& valor) { return valor.isNull() ? QVariant() : QVariant(valor); };
    if (key == u"imagenUID") return imagenUID();
    if (key == u"versionImagen") return versionImagen();
    if (key == u"fotoOriginalRuta") return opcional(fotoOriginalRuta());
    if (key == u"fotoOriginalURL") return opcional(fotoOriginalURL());
    if (key == u"fotoMiniaturaRuta") return opcional(fotoMiniaturaRuta());
    if (key == u"fotoMiniaturaURL") return opcional(fotoMiniaturaURL());
    if (key == u"fotoNormalRuta") return opcional(fotoNormalRuta());
    if (key == u"fotoNormalURL") return opcional(fotoNormalURL());
    if (key == u"fotoNormalNS") return imagen(fotoNormalNS());
    if (key == u"fotoMiniaturaNS") return imagen(fotoMiniaturaNS());
    if (key == u"fotoCI") return imagen(fotoCI());
    if (key == u"fotoNS") return imagen(fotoNS());
    return KRMRegistroMO::value(key);
}

QStringList KRMMO::transientKeys() const {
    return {QStringLiteral("versionImagen"), QStringLiteral("actualizador")};
}

KRMMO::KeyDependencies KRMMO::keyDependencies() const {
    KeyDependencies dependencias = Object::keyDependencies();
    // versionImagen never appears in the path text. It is listed because a new photo usually
    // reuses the same file name, so without it observers would see no change.
    dependencias.insert(
        QStringLiteral("fotoOriginalRuta"),
        {QStringLiteral("registroId"), QStringLiteral("fotoNombre"), QStringLiteral("versionImagen")});
    dependencias.insert(QStringLiteral("fotoNormalRuta"),
                        {QStringLiteral("registroId"), QStringLiteral("versionImagen")});
    dependencias.insert(QStringLiteral("fotoMiniaturaRuta"),
                        {QStringLiteral("registroId"), QStringLiteral("versionImagen")});
    dependencias.insert(QStringLiteral("fotoOriginalURL"), {QStringLiteral("fotoOriginalRuta")});
    dependencias.insert(QStringLiteral("fotoNormalURL"), {QStringLiteral("fotoNormalRuta")});
    dependencias.insert(QStringLiteral("fotoMiniaturaURL"), {QStringLiteral("fotoMiniaturaRuta")});
    dependencias.insert(QStringLiteral("fotoNormalNS"), {QStringLiteral("fotoNormalURL")});
    dependencias.insert(QStringLiteral("fotoMiniaturaNS"), {QStringLiteral("fotoMiniaturaURL")});
    return dependencias;
}

void KRMMO::awakeFromInsert() {
    Object::awakeFromInsert();
    // Without an environment no number is assigned here, and the derived paths stay empty until
    // registroId is set.
    if (KRMEntorno* entorno = KRMEntorno::actual()) setValue("registroId", entorno->nuevoPunteroFotos());
}

QString KRMMO::fotoOriginalRuta() const {
    KRMEntorno* entorno = KRMEntorno::actual();
    if (!entorno) return {};
    const QVariant nombre = Object::value("fotoNombre");
    // A stored name wins over the numbered one, for the full-size file only. The import code
    // clears fotoNombre, after which the path falls through to the standard name.
    if (nombre.isValid() && !nombre.isNull()) return carpetaImagenes(*entorno) + nombre.toString();
    return rutaDerivada(" original.jpg");
}

QUrl KRMMO::fotoOriginalURL() const {
    return urlDe(fotoOriginalRuta());
}

QString KRMMO::fotoMiniaturaRuta() const {
    return rutaDerivada(" low.jpg");
}

QUrl KRMMO::fotoMiniaturaURL() const {
    return urlDe(fotoMiniaturaRuta());
}

QString KRMMO::fotoNormalRuta() const {
    return rutaDerivada(" mid.jpg");
}

QUrl KRMMO::fotoNormalURL() const {
    return urlDe(fotoNormalRuta());
}

QImage KRMMO::fotoNormalNS() const {
    const QUrl url = fotoNormalURL();
    return url.isEmpty() ? QImage() : QORImagenes::imagenCGDesdeURL(url);
}

QImage KRMMO::fotoMiniaturaNS() const {
    const QUrl url = fotoMiniaturaURL();
    const QImage imagen = url.isEmpty() ? QImage() : QORImagenes::imagenCGDesdeURL(url);
    // The placeholder covers both a missing path and a file that cannot be read.
    if (!imagen.isNull()) return imagen;
    const KRMEntorno* entorno = KRMEntorno::actual();
    return entorno ? entorno->imagenNoFoto() : QImage();
}

QImage KRMMO::fotoCI() const {
    const QString ruta = fotoOriginalRuta();
    if (ruta.isEmpty()) return {};
    const QVariantMap filtro = Object::value("fotoFiltroDiccionario").toMap();
    const QImage imagen = QORImagenes::imagenCGDesdeURL(QUrl::fromLocalFile(ruta));
    if (imagen.isNull()) return {};
    // The adjustments are applied on each read and do not alter the full-size file.
    return QORImagenes::aplicarFiltro(imagen, filtro);
}

QImage KRMMO::fotoNS() const {
    // A QImage is drawn as it is; there is no lazier form to hand out.
    return fotoCI();
}

bool KRMMO::dibujarFotoCI(QPainter* painter, const QImage& imagen, const QRectF& destino) {
    // The whole picture is stretched to fill destino, so the caller must choose a rectangle of
    // matching proportions to avoid distortion.
    if (painter && !imagen.isNull()) painter->drawImage(destino, imagen, QRectF(imagen.rect()));
    return true;
}

qint64 KRMMO::versionImagen() const {
    return Object::value("versionImagen").toLongLong();
}

void KRMMO::setVersionImagen(qint64 version) {
    setValue("versionImagen", version);
}

QString KRMMO::imagenUID() const {
    return QString::number(Object::value("registroId").toLongLong());
}

QString KRMMO::rutaDerivada(const char* final) const {
    KRMEntorno* entorno = KRMEntorno::actual();
    const QVariant numero = Object::value("registroId");
    // An absent number gives no path, while a stored 0 is a real number. For example, registroId
    // 42 with " low.jpg" gives "krm 42 low.jpg" inside the imagenes folder.
    if (!entorno || !numero.isValid() || numero.isNull()) return {};
    return carpetaImagenes(*entorno) + QStringLiteral("krm ") + QString::number(numero.toLongLong()) +
           QLatin1String(final);
}

// Call this once the files are in place, since observers may read them again on the change. An
// unset counter reads as 0, so the first change makes it 1.
void KRMMO::subirVersionImagen() {
    setVersionImagen(versionImagen() + 1);
}
