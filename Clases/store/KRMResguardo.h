#pragma once

#include <QString>

// Where replaced and deleted photo files wait for an undo: a folder of the user's own inside the
// temporary folder. The shared temporary folder is writable by everyone, so a folder found there is
// used only when it is a real folder owned by this user that nobody else may enter.
class KRMResguardo {
public:
    // The private folder, made when missing; empty when it cannot be made or is not private.
    static QString carpetaPrivada();
    // The folder `nombre` inside the private folder, made the same way; empty on failure.
    static QString subcarpeta(const QString& nombre);
    // carpeta + "/KRM_resguardo_" + numero + "." + extension.
    static QString ruta(const QString& carpeta, qint64 numero, const QString& extension);
};
