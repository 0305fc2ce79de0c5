#pragma once

#include <QString>

namespace kit::data {
class Context;
}

// Where replaced and deleted photo files wait for an undo: a private folder inside the data folder,
// on the same file system as the photos (a move is a rename) and kept across a reboot. A folder
// found there is used only when it is a real folder owned by this user that nobody else may enter.
// Every move of a photo file since the last save is noted in the folder's index, so that after a
// run that ended before saving, every record's photo files are again the ones of its last save.
class KRMResguardo {
public:
    // What the start-up's repair found.
    struct Recuperacion {
        qint64 mayorResguardo = 0; // the highest backup number left, which the new run's must pass
        qint64 mayorFoto = 0;      // the highest record number of a photo file found on disk
    };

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
    // Notes in the index, before the move, that the backup `respaldo` takes what is at `origen`; an
    // empty `respaldo` notes that nothing was at `origen` when a new file came to it.
    static void anotar(const QString& respaldo, const QString& origen);
    // Notes, before the move, that the backup `respaldo` goes back to `lugar`.
    static void anotarVuelta(const QString& respaldo, const QString& lugar);
    // After a save: the photo files as they stand are the saved ones, and the index starts again.
    static void guardado();

    // At start, once the records are read: every photo file of a record is again the one of its
    // last save (a file written after it is put aside, the saved one comes back from its backup),
    // and photo files of no record (of a record that was never saved) are put aside. Put aside is
    // into the folder "apartadas" of the private folder, under the file's own name; nothing there is
    // ever removed by the program.
    static Recuperacion recuperarFotos(kit::data::Context& contexto);
    // Once no undo step can reach a backup any more (after the quit's save): every backup and the
    // index go.
    static void vaciar();
};
