#include "store/KRMContrladorMatrizConFotos.h"

#include "store/KRMEntorno.h"
#include "store/KRMMO.h"
#include "store/KRMResguardo.h"

#include "kit/core/Diagnostic.h"
#include "kit/data/Context.h"
#include "kit/undo/UndoManager.h"

#include <QFileInfo>

namespace {

kit::undo::UndoManager* deshacerDe(kit::data::Context* contexto) {
    return contexto ? contexto->undoManager() : nullptr;
}

} // namespace

void KRMContrladorMatrizConFotos::add() {
    const QString entidad = entityName();
    if (entidad.isEmpty()) return;
    kit::data::Context* contexto = managedObjectContext();
    if (!contexto) return;
    // A record of another kind stays inserted, as the insertion made it, but is not shown here.
    auto* registro = dynamic_cast<KRMMO*>(contexto->insertNewObject(entidad));
    if (!registro) return;
    addObject(registro);
    if (kit::undo::UndoManager* deshacer = deshacerDe(contexto))
        deshacer->setActionName(QStringLiteral("Add ") + registro->entidad());
}

bool KRMContrladorMatrizConFotos::remove(kit::Error* error) {
    const kit::data::ObjectList seleccion = selectedObjects();
    QList<KRMMO*> registros;
    for (kit::data::Object* objeto : seleccion) {
        auto* registro = dynamic_cast<KRMMO*>(objeto);
        if (!registro) return true;
        registros.append(registro);
    }
    for (KRMMO* registro : registros) {
        // Read before the deletion, while the record still answers them.
        const QString miniatura = registro->fotoMiniaturaRuta();
        const QString normal = registro->fotoNormalRuta();
        const QString original = registro->fotoOriginalRuta();
        const QString accion = QStringLiteral("Delete ") + registro->entidad();

        // A record the context refused to delete keeps its photos where they are.
        if (!removeObject(registro, error)) return false;
        procesarCambios();
        prepararUndoImagenRuta(miniatura);
        prepararUndoImagenRuta(normal);
        prepararUndoImagenRuta(original);
        if (kit::undo::UndoManager* deshacer = deshacerDe(managedObjectContext()))
            deshacer->setActionName(accion);
    }
    return true;
}

void KRMContrladorMatrizConFotos::prepararUndoImagenRuta(const QString& ruta) {
    if (ruta.isEmpty()) return;
    KRMEntorno* entorno = KRMEntorno::actual();
    if (!entorno) return;
    procesarCambios();

    const QString carpeta = KRMResguardo::carpetaPrivada();
    const qint64 numero = entorno->nuevoPunteroUndoImagenes();
    const QString respaldo =
        carpeta.isEmpty() ? QString() : KRMResguardo::ruta(carpeta, numero, QFileInfo(ruta).suffix());

    // The target is held weakly: a controller that is gone has no step to run.
    if (kit::undo::UndoManager* deshacer = deshacerDe(managedObjectContext()))
        deshacer->registerUndo(this, [this, respaldo, ruta] { prepararRedoImagenDe(respaldo, ruta); });
    // Without a private folder the photo stays where it is: the record goes, its files do not.
    if (respaldo.isEmpty()) {
        if (KRMResguardo::existe(ruta))
            kit::writeDiagnostic(QStringLiteral("No pudo mover la imagen a borrar"));
        return;
    }
    // Noted first: a run that ends before the deletion is saved brings the photo back at the next start.
    if (KRMResguardo::existe(ruta)) KRMResguardo::anotar(respaldo, ruta);
    KRMResguardo::mover(ruta, respaldo, "No pudo borrar la imagen", "No pudo mover la imagen a borrar");
}

void KRMContrladorMatrizConFotos::prepararRedoImagenDe(const QString& respaldo, const QString& hasta) {
    procesarCambios();
    if (kit::undo::UndoManager* deshacer = deshacerDe(managedObjectContext()))
        deshacer->registerUndo(this, [this, hasta] { prepararUndoImagenRuta(hasta); });
    // A file standing in the place is never removed for the backup; when the photo never left (its
    // move failed), it is the photo itself.
    if (respaldo.isEmpty() || !KRMResguardo::existe(respaldo)) return;
    KRMResguardo::anotarVuelta(respaldo, hasta);
    KRMResguardo::mover(respaldo, hasta, "No pudo hacer redo de borrar la imagen",
                        "No pudo mover la imagen en un redo de borrar");
}

void KRMContrladorMatrizConFotos::procesarCambios() {
    if (kit::data::Context* contexto = managedObjectContext()) contexto->processPendingChanges();
}
