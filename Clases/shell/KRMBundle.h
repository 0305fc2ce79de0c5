#pragma once

#include <QImage>
#include <QString>

// The program's bundle images, found by name as the sections name them ("NoFoto", "ColeccionesLuz").
// They are compiled into the studio library, whose resources must be registered once: rutaImagen and
// imagenNombrada do so themselves; what reads ":/images/" directly needs cargarImagenes first, which
// the program's set-up calls.
class KRMBundle {
public:
    static void cargarImagenes();
    // The resource path of the named image, or an empty text when the bundle has none of that name.
    static QString rutaImagen(const QString& nombre);
    // The named image (a null image when there is none). Decoded once per run and shared: QImage
    // copies on write, so a caller that changes its image changes only its own.
    static QImage imagenNombrada(const QString& nombre);
};
