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

    // Anything at the path, a dangling link included.
    static bool existe(const QString& ruta);
    // Moves the file at `desde` to `hasta`, first removing what is at `hasta`; each failure writes
    // its diagnostic line. True when the file is at `hasta` or there was none at `desde`.
    static bool mover(const QString& desde, const QString& hasta, const char* falloBorrar,
                      const char* falloMover);
};
