#pragma once

#include <QString>

namespace kit::data {
class Context;
}

// Where replaced and deleted photo files wait for an undo: a private folder inside the data folder,
// on the same file system as the photos (a move is a rename) and kept across a reboot. A folder
// found there is used only when it is a real folder owned by this user that nobody else may enter.
// Every backup is noted in the folder's index with the place it came from, so that a photo put
// aside by a run that ended before saving comes back at the next start.
class KRMResguardo {
public:
    // The private folder, made when missing; empty when it cannot be made or is not private, with
    // *motivo saying why in words for the user.
    static QString carpetaPrivada(QString* motivo = nullptr);
    // The folder `nombre` inside the private folder, made the same way; empty on failure.
    static QString subcarpeta(const QString& nombre, QString* motivo = nullptr);
    // carpeta + "/KRM_resguardo_" + numero + "." + extension.
    static QString ruta(const QString& carpeta, qint64 numero, const QString& extension);

    // Anything at the path, a dangling link included.
    static bool existe(const QString& ruta);
    // Moves the file at `desde` to `hasta` when nothing is there: a move never replaces another
    // file. Each failure writes its diagnostic line. True when the file is at `hasta` or there was
    // none at `desde`.
    static bool mover(const QString& desde, const QString& hasta, const char* falloOcupado,
                      const char* falloMover);
    // Notes in the index that the backup `respaldo` holds what was at `origen`; before the move.
    static void anotar(const QString& respaldo, const QString& origen);
    // Notes that an undo or redo left `lugar` empty on purpose: nothing is brought back there.
    static void anotarVacio(const QString& lugar);

    // At start: the photo files of the context's records that are missing come back from their
    // newest backups. Answers the highest backup number in the folder, which the new run's
    // numbers must pass.
    static qint64 recuperarFotos(kit::data::Context& contexto);
    // Once no undo step can reach a backup any more (after the quit's save): every backup and the
    // index go.
    static void vaciar();
};
