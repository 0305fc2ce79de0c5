// The store stack of the application's delegate: data folder, model, store and context, and saving.
#include "shell/KRMDelegado.h"

#include "kit/ui/Application.h"
#include "kit/ui/Panels.h"
#include "kit/ui/SystemLog.h"
#include "kit/undo/UndoManager.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>

namespace {

const char* const kNombreAlmacen = "Quirelo.krmrdb";

} // namespace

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
        if (!managedObjectModel_) std::_Exit(EXIT_FAILURE);
    }
    return managedObjectModel_;
}

kit::data::Store* KRMDelegado::persistentStoreCoordinator() {
    return managedObjectContext()->store();
}

kit::data::Context* KRMDelegado::managedObjectContext() {
    if (!managedObjectContext_) {
        crearCoordinador();
        if (kit::undo::UndoManager* deshacer = managedObjectContext_->undoManager())
            deshacer->setLevelsOfUndo(20);
    }
    return managedObjectContext_.get();
}

bool KRMDelegado::crearCoordinador() {
    QString razon = tr("There was an error creating or loading the application's saved data.");
    bool carpetaEsArchivo = false;

    const QString carpeta = applicationDocumentsDirectory();
    const QFileInfo info(carpeta);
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
        carpetaEsArchivo = true;
    }

    managedObjectContext_ = std::make_unique<kit::data::Context>(managedObjectModel());
    managedObjectContext_->setUndoManager(new kit::undo::UndoManager);

    kit::Error error;
    // The records are read once the console shows (KRMInicialDB::mostrarConsola), or at their first use.
    if (!managedObjectContext_->addStoreLoadingLater(
            carpeta + QLatin1Char('/') + QLatin1String(kNombreAlmacen), &error))
        terminarConError(error);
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

void KRMDelegado::terminarConError(const kit::Error& error) {
    kit::ui::presentError(error);
    kit::ui::Application::endImmediately(EXIT_FAILURE);
}

void KRMDelegado::saveAction() {
    kit::data::Context* contexto = managedObjectContext();
    if (!contexto->commitEditing())
        kit::ui::systemLog(QStringLiteral("KRMDelegado unable to commit editing before saving"));
    if (!contexto->hasChanges()) return;
    kit::Error error;
    if (!contexto->save(&error)) kit::ui::presentError(error);
}

kit::undo::UndoManager* KRMDelegado::windowWillReturnUndoManager() {
    return managedObjectContext()->undoManager();
}
