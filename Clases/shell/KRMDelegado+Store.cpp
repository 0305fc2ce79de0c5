// The store stack of the application's delegate: data folder, model, store and context, and saving.
#include "shell/KRMDelegado.h"
#include "shell/KRMErrorGuardado.h"
#include "store/KRMResguardo.h"

#include "kit/ui/Application.h"
#include "kit/ui/Panels.h"
#include "kit/ui/SystemLog.h"
#include "kit/undo/UndoManager.h"

#include "kit/data/Store.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cstdlib>

namespace {

// crearCoordinador and ofrecerAlmacenNuevoTrasLectura both build the store's path from this name
// and must agree on it. The ending is also written out in nombreApartado and cut off by length in
// ofrecerAlmacenNuevo, so a new ending has to change in all of them.
const char* const kNombreAlmacen = "Quirelo.krmrdb";

} // namespace

// Worked out at the first call and kept. It only names the folder; crearCoordinador is what
// creates it.
QString KRMDelegado::applicationDocumentsDirectory() {
    if (applicationDocumentsDirectory_.isEmpty())
        applicationDocumentsDirectory_ =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Quirelo");
    return applicationDocumentsDirectory_;
}

QString KRMDelegado::applicationSupportFolder() {
    return applicationDocumentsDirectory();
}

// A broken installation: nothing can work without the model, and there is nobody to tell but the
// installer.
std::shared_ptr<const kit::data::Model> KRMDelegado::managedObjectModel() {
    if (!managedObjectModel_) {
        // The model is a resource of the static library: the linker keeps it only when asked.
        Q_INIT_RESOURCE(resources);
        managedObjectModel_ = kit::data::Model::load(QStringLiteral(":/Quirelo_DataModel.json"));
        // std::_Exit ends the process on the spot, without running static destructors or exit
        // handlers.
        if (!managedObjectModel_) std::_Exit(EXIT_FAILURE);
    }
    return managedObjectModel_;
}

// Goes through managedObjectContext, so the first call may open the store, with the alerts that
// can bring.
kit::data::Store* KRMDelegado::persistentStoreCoordinator() {
    return managedObjectContext()->store();
}

// Opens the store at first use. The result of crearCoordinador is not looked at because its
// failures end the process instead of returning. The member is assigned before the store is
// opened, so a call arriving while one of the opening alerts is up gets that same context and does
// not start a second opening.
kit::data::Context* KRMDelegado::managedObjectContext() {
    if (!managedObjectContext_) {
        crearCoordinador();
        if (kit::undo::UndoManager* deshacer = managedObjectContext_->undoManager())
            deshacer->setLevelsOfUndo(20);
    }
    return managedObjectContext_.get();
}

// Prepares the folder, makes the context and its undo manager, and attaches the store. A first
// failure can lead to an offer to the user, followed by another attempt on the same path; a
// failure after that is final. Only a store that is open and that this process may write gets as
// far as the return.
bool KRMDelegado::crearCoordinador() {
    QString razon = tr("There was an error creating or loading the application's saved data.");
    bool carpetaEsArchivo = false;

    const QString carpeta = applicationDocumentsDirectory();
    const QFileInfo info(carpeta);
    // A link whose target is gone does not exist for QFileInfo, yet it occupies the name. The
    // isSymLink test keeps mkpath away from it, and it is then handled like a file found in the
    // folder's place.
    if (!info.exists() && !info.isSymLink()) {
        if (!QDir().mkpath(carpeta)) {
            kit::Error error;
            error.domain = QStringLiteral("NSCocoaErrorDomain");
            error.code = 260;
            error.description = tr("The folder “%1” couldn’t be opened because there is no such folder.")
                                    .arg(info.fileName());
            terminarConError(error);
        }
    } else if (!info.isDir()) {
        razon = tr("Expected a folder to store application data, found a file %1.").arg(carpeta);
        // The flag rules out the offers to move files aside: they rename files inside the data
        // folder, and here there is no such folder.
        carpetaEsArchivo = true;
    }

    managedObjectContext_ = std::make_unique<kit::data::Context>(managedObjectModel());
    managedObjectContext_->setUndoManager(new kit::undo::UndoManager);
    // Each successful save of the context reports to KRMResguardo through this signal, whoever
    // asked for the save. That is why saveAction calls guardado itself only when it has nothing to
    // save.
    connect(managedObjectContext_.get(), &kit::data::Context::didSave, this,
            [] { KRMResguardo::guardado(); });

    kit::Error error;
    // The records are read once the console shows (KRMInicialDB::mostrarConsola), or at their first use.
    const QString almacen = carpeta + QLatin1Char('/') + QLatin1String(kNombreAlmacen);
    bool abierto = managedObjectContext_->addStoreLoadingLater(almacen, &error);
    // A log that belongs to another file is dealt with before the general failure below, because
    // setting only the log aside keeps the user's records. If the second attempt fails too, error
    // holds the new cause and the general case takes over.
    if (!abierto && !carpetaEsArchivo && error.domain == QLatin1String(kit::data::Store::errorDomain) &&
        error.code == kit::data::Store::ForeignLog) {
        if (!ofrecerAbrirSinRegistro(almacen)) kit::ui::Application::endImmediately(EXIT_FAILURE);
        abierto = managedObjectContext_->addStoreLoadingLater(almacen, &error);
    }
    if (!abierto) {
        // A store that cannot be opened need not lock its user out: it can be kept aside whole.
        if (carpetaEsArchivo) terminarConError(error);
        // The alert has said what is wrong; quitting ends here.
        if (!ofrecerAlmacenNuevo(almacen, error)) kit::ui::Application::endImmediately(EXIT_FAILURE);
        // ofrecerAlmacenNuevo returned true, so the old file has left this path and the same name
        // now serves for a new store.
        if (!managedObjectContext_->addStoreLoadingLater(almacen, &error)) terminarConError(error);
    }
    // Asked only once the store is open, since the store itself knows whether this process is its
    // writer. A second copy stops here, before the user can enter changes that could not be saved.
    if (!carpetaEsArchivo && !managedObjectContext_->store()->isWriter()) {
        kit::ui::Alert alerta;
        alerta.messageText = tr("Quirelo is already open.");
        alerta.informativeText =
            tr("Another copy of Quirelo is working with your saved data. Use that one: changes made here "
               "could not be saved.");
        alerta.buttons = {tr("Quit")};
        kit::ui::runAlert(alerta);
        kit::ui::Application::endImmediately(EXIT_FAILURE);
    }
    // A notice only: the start goes on once it is dismissed.
    if (!carpetaEsArchivo && managedObjectContext_->store()->rebuiltIndexes()) {
        kit::ui::Alert alerta;
        alerta.style = kit::ui::Alert::Style::Informational;
        alerta.messageText = tr("Quirelo has repaired your saved data.");
        alerta.informativeText =
            tr("Some of the indexes Quirelo uses to find your records were damaged. They have been "
               "rebuilt from the records themselves; the records were not changed.");
        kit::ui::runAlert(alerta);
    }
    if (carpetaEsArchivo) {
        error = {};
        error.domain = QStringLiteral("YOUR_ERROR_DOMAIN");
        error.code = 9999;
        error.description = tr("Failed to initialize the application's saved data.");
        error.reason = razon;
        terminarConError(error);
    }
    return true;
}

// Explains why the store did not open and, where it makes sense, offers to move it aside. True
// means that the store file is out of the way and the caller can open a new one at the same path;
// false means that the user chose to quit or that a file could not be renamed.
bool KRMDelegado::ofrecerAlmacenNuevo(const QString& almacen, const kit::Error& error) {
    const QFileInfo info(almacen);
    const QString carpeta = info.absolutePath();
    const bool hayArchivo = info.isFile();
    const bool carpetaEscribible = QFileInfo(carpeta).isWritable();
    const QStorageInfo disco(carpeta);
    // Less than 1 MiB free (1,048,576 bytes) counts as full even when the store reported some
    // other error. The test comes first, and neither a full disk nor a read-only folder sets
    // apartable, because a new store in the same place would meet the same obstacle.
    const bool discoLleno =
        error.code == kit::data::Store::DiskFull || (disco.isValid() && disco.bytesAvailable() < 1024 * 1024);

    kit::ui::Alert alerta;
    alerta.style = kit::ui::Alert::Style::Critical;
    alerta.messageText = tr("Quirelo cannot open your saved data.");
    QString que;
    bool apartable = false;
    if (discoLleno) {
        que = tr("The disk is full. Make room on it, then open Quirelo again.");
    } else if (!carpetaEscribible) {
        que = tr("The folder “%1” cannot be written to. Check who may write there, then open Quirelo again.")
                  .arg(carpeta);
    } else if (hayArchivo && info.size() == 0) {
        que = tr("The file of your saved data, “%1”, is empty.").arg(almacen);
        apartable = true;
    } else if (error.domain == QLatin1String(kit::data::Store::errorDomain) &&
               error.code == kit::data::Store::ModelMismatch) {
        que = tr("The file of your saved data, “%1”, was made by another version of Quirelo.").arg(almacen);
        // There must be a file to move: with the same error but no regular file at the path, only
        // Quit is offered.
        apartable = hayArchivo;
    } else if (error.domain == QLatin1String(kit::data::Store::errorDomain) &&
               (error.code == kit::data::Store::Damaged || error.code == kit::data::Store::NotAStore ||
                error.code == kit::data::Store::LoadFailed)) {
        que = tr("The file of your saved data, “%1”, is damaged.").arg(almacen);
        apartable = hayArchivo;
    } else {
        // An unrecognised cause is shown in its own words, and moving aside is not offered, since
        // nothing here says that the file itself is at fault.
        que = error.description;
    }
    // SQLite's own words, which may run to many lines, wait behind "Show Details" for whoever is
    // asked to help; an empty file needs none.
    const QString detalle = error.reason.isEmpty() ? error.description : error.reason;
    alerta.informativeText = que;
    if (!(hayArchivo && info.size() == 0) && detalle != que) alerta.detailedText = detalle;
    alerta.buttons = {tr("Quit")};
    // The name is chosen once, before the alert, so that the name the user reads is the one the
    // renames use.
    const QString apartado = nombreApartado(almacen);
    if (apartable) {
        alerta.informativeText +=
            QStringLiteral("\n\n") +
            tr("You can quit, or move the file aside and start with a new, empty store. The file is kept, "
               "as “%1” in the same folder, with the photos that belong to it.")
                .arg(QFileInfo(apartado).fileName());
        alerta.buttons << tr("Move It Aside and Start Anew");
    }
    // runAlert gives the index of the chosen button: 0 is Quit and 1 is the move, which is in the
    // list only when apartable is set.
    if (kit::ui::runAlert(alerta) != 1 || !apartable) return false;

    // The file, its log and its photos move together, so that they can still be opened as one; a
    // log left behind would be read into the new store.
    QList<QPair<QString, QString>> movidos;
    // The empty suffix is the store file itself and goes first; side files that do not exist are
    // skipped.
    for (const char* lado : {"", "-wal", "-shm", "-journal", "-writer"}) {
        const QString desde = almacen + QLatin1String(lado);
        if (!QFileInfo::exists(desde)) continue;
        if (!QFile::rename(desde, apartado + QLatin1String(lado))) {
            // All or nothing: if the store and its "-wal" have moved and "-shm" refuses, the first
            // two get their old names back before the error is shown, so the message that all is
            // as it was holds.
            for (const auto& [origen, destino] : std::as_const(movidos))
                QFile::rename(destino, origen);
            kit::Error fallo;
            fallo.domain = QStringLiteral("KRMDelegado");
            fallo.code = 1;
            fallo.description = tr("The file of your saved data could not be moved aside.");
            fallo.reason = tr("It is left as it was, in “%1”.").arg(carpeta);
            kit::ui::presentError(fallo);
            return false;
        }
        movidos.append({desde, apartado + QLatin1String(lado)});
    }
    // The photo folder takes the set-aside name without its ending: for "X.krmrdb" it becomes "X
    // imagenes". It moves last, after the renames that can be taken back.
    const QString base = apartado.chopped(int(qstrlen(".krmrdb")));
    const QString imagenes = carpeta + QStringLiteral("/imagenes");
    if (QFileInfo(imagenes).isDir()) QFile::rename(imagenes, base + QStringLiteral(" imagenes"));
    return true;
}

// Moves only the log and its index aside and leaves the store file in place. True tells
// crearCoordinador to try opening the store again. The log's new name is the set-aside store name
// plus "-wal"; cutting those four characters off again gives the base for the "-shm" name.
bool KRMDelegado::ofrecerAbrirSinRegistro(const QString& almacen) {
    const QString apartado = nombreApartado(almacen) + QStringLiteral("-wal");
    kit::ui::Alert alerta;
    alerta.style = kit::ui::Alert::Style::Critical;
    alerta.messageText = tr("Your saved data has a log of changes beside it that is not its own.");
    alerta.informativeText =
        tr("Quirelo closed your saved data properly the last time, so the log “%1” beside it comes from "
           "elsewhere, perhaps from an older copy of the file. Reading it would mix that copy's changes "
           "into your records.\n\nYou can open your saved data without the log, which is kept, moved "
           "aside as “%2” in the same folder, or quit.")
            .arg(QFileInfo(almacen).fileName() + QStringLiteral("-wal"), QFileInfo(apartado).fileName());
    alerta.buttons = {tr("Quit"), tr("Open Without the Log")};
    if (kit::ui::runAlert(alerta) != 1) return false;

    // The log goes first: if it cannot be renamed, nothing has changed yet and the user can be
    // told so.
    if (!QFile::rename(almacen + QStringLiteral("-wal"), apartado)) {
        kit::Error fallo;
        fallo.domain = QStringLiteral("KRMDelegado");
        fallo.code = 2;
        fallo.description = tr("The log could not be moved aside.");
        fallo.reason = tr("Your saved data and the log are left as they were, in “%1”.")
                           .arg(QFileInfo(almacen).absolutePath());
        kit::ui::presentError(fallo);
        return false;
    }
    // The log's index goes with it: it describes that log, not the file.
    if (QFileInfo::exists(almacen + QStringLiteral("-shm")))
        QFile::rename(almacen + QStringLiteral("-shm"), apartado.chopped(4) + QStringLiteral("-shm"));
    return true;
}

// "Quirelo (set aside 2026-12-19 08.48.15).krmrdb", with a number when that name is taken.
QString KRMDelegado::nombreApartado(const QString& almacen) {
    const QFileInfo info(almacen);
    const QString fecha = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    // The first try carries no number, the next ones add " 2", " 3" and so on until a name is
    // free. A dangling link also counts as taken, though exists() does not see it.
    for (int n = 1;; ++n) {
        const QString nombre =
            info.absolutePath() + QStringLiteral("/Quirelo (set aside %1%2).krmrdb")
                                      .arg(fecha, n == 1 ? QString() : QStringLiteral(" %1").arg(n));
        if (!QFileInfo::exists(nombre) && !QFileInfo(nombre).isSymLink()) return nombre;
    }
}

// For a store that opened but whose records could not be read later. The context stays the same
// object and only its store is replaced, so the controllers built on it keep a valid pointer.
// False leaves the decision to the caller; true means that the new store is attached and read.
bool KRMDelegado::ofrecerAlmacenNuevoTrasLectura(const kit::Error& error) {
    const QString almacen =
        applicationDocumentsDirectory() + QLatin1Char('/') + QLatin1String(kNombreAlmacen);
    if (!ofrecerAlmacenNuevo(almacen, error)) return false;
    kit::data::Context* contexto = managedObjectContext();
    kit::Error fallo;
    // The new store is read at once and not left for later, so that a failure shows up here.
    // loadStore runs only if the replacement worked.
    if (!contexto->replaceStoreLoadingLater(almacen, &fallo) || !contexto->loadStore(&fallo))
        terminarConError(fallo);
    return true;
}

// Callers rely on this not coming back: the code after their calls assumes that the error did not
// happen.
void KRMDelegado::terminarConError(const kit::Error& error) {
    kit::ui::presentError(error);
    kit::ui::Application::endImmediately(EXIT_FAILURE);
}

// An editor that will not commit is only logged here and the save goes on with what the context
// has, whereas applicationShouldTerminate cancels the quit in the same case.
void KRMDelegado::saveAction() {
    kit::data::Context* contexto = managedObjectContext();
    if (!contexto->commitEditing())
        kit::ui::systemLog(QStringLiteral("KRMDelegado unable to commit editing before saving"));
    // Nothing to write, but the photo files as they stand are what the user chose to keep.
    if (!contexto->hasChanges()) {
        KRMResguardo::guardado();
        return;
    }
    kit::Error error;
    if (!contexto->save(&error)) KRMErrorGuardado::presentar(error, applicationSupportFolder());
}

// This is the context's own undo manager, set in crearCoordinador, so the menus undo the changes
// made to records.
kit::undo::UndoManager* KRMDelegado::windowWillReturnUndoManager() {
    return managedObjectContext()->undoManager();
}
