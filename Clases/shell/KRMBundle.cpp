/*
 * Turns a bare image name into a resource path and a decoded image, registering the resources on
 * first need and caching decoded images by name.
 */
#include "KRMBundle.h"

#include <QFile>
#include <QHash>

namespace {

// The order decides: if a name exists with both extensions, the .png is returned.
const char* const kExtensiones[] = {".png", ".jpg"};

} // namespace

void KRMBundle::cargarImagenes() {
    static bool cargadas = false;
    if (cargadas) return;
    Q_INIT_RESOURCE(images);
    cargadas = true;
}

QString KRMBundle::rutaImagen(const QString& nombre) {
    cargarImagenes();
    for (const char* extension : kExtensiones) {
        const QString ruta = QStringLiteral(":/images/") + nombre + QLatin1String(extension);
        if (QFile::exists(ruta)) return ruta;
    }
    return {};
}

QImage KRMBundle::imagenNombrada(const QString& nombre) {
    // Used on the main thread only, like the windows that show these images.
    static QHash<QString, QImage> decodificadas;
    const auto hallada = decodificadas.constFind(nombre);
    if (hallada != decodificadas.constEnd()) return *hallada;
    const QString ruta = rutaImagen(nombre);
    if (ruta.isEmpty()) return {};
    const QImage imagen(ruta);
    // A null image is not cached, so a missing or unreadable one is looked up again next time.
    if (!imagen.isNull()) decodificadas.insert(nombre, imagen);
    return imagen;
}
