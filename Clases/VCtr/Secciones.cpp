#include "VCtr/Secciones.h"

#include "shell/KRMDelegado.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/bind/Tables.h"
#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"
#include "kit/ui/ColumnFitter.h"
#include "kit/ui/Panels.h"
#include "kit/ui/ViewController.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>

namespace secciones {

void lista(QTableView* tabla, kit::controllers::ArrayController* matriz,
           const QList<kit::bind::Column>& columnas, const QList<int>& nombres) {
    kit::bind::table(tabla, matriz, columnas);
    new kit::ui::ColumnFitter(tabla, nombres);
    tabla->verticalHeader()->hide();
}

void ponerTitulo(QToolBar* barra, const QString& titulo) {
    auto* etiqueta = new QLabel(titulo);
    etiqueta->setObjectName(QStringLiteral("tituloToolbarLb"));
    etiqueta->setContentsMargins(12, 0, 12, 0);
    barra->addWidget(etiqueta);
}

// The actions are captured as bare pointers, so they must live as long as the connection, which
// ends when `matriz` or `receptor` is destroyed.
void habilitarAltasYBajas(QObject* receptor, kit::controllers::ArrayController* matriz, QAction* agregar,
                          QAction* quitar) {
    const auto habilitar = [matriz, agregar, quitar] {
        agregar->setEnabled(matriz->canAdd());
        quitar->setEnabled(matriz->canRemove());
    };
    QObject::connect(matriz, &kit::controllers::ArrayController::valueChanged, receptor,
                     [habilitar](const QString& clave) {
                         if (clave == u"canAdd" || clave == u"canRemove") habilitar();
                     });
    // The signal reports only later changes, so the starting state is set here.
    habilitar();
}

bool quitarSeleccion(kit::controllers::ArrayController* matriz, kit::ui::ViewController* seccion) {
    kit::Error error;
    if (matriz->remove(&error)) return true;
    kit::ui::presentError(error, seccion->isViewLoaded() ? seccion->view()->window() : nullptr);
    return false;
}

void quitarElegidos(kit::controllers::ArrayController* matriz, const QString& nombre,
                    kit::ui::ViewController* seccion) {
    if (matriz->selectedObjects().isEmpty()) return;
    if (quitarSeleccion(matriz, seccion)) nombrarAccion(matriz, nombre);
}

kit::data::Object* primero(const kit::controllers::ArrayController* matriz) {
    if (!matriz) return nullptr;
    const kit::data::ObjectList seleccion = matriz->selectedObjects();
    return seleccion.isEmpty() ? nullptr : seleccion.first();
}

kit::data::Object* yoElegido(KRMDelegado& programa) {
    return dynamic_cast<KRMContactoMO*>(primero(programa.matrizYo()));
}

void nombrarAccion(const kit::controllers::ArrayController* matriz, const QString& nombre) {
    // A null controller, context or undo manager each ends the chain, and nothing is named.
    kit::data::Context* contexto = matriz ? matriz->managedObjectContext() : nullptr;
    if (kit::undo::UndoManager* deshacer = contexto ? contexto->undoManager() : nullptr)
        deshacer->setActionName(nombre);
}

} // namespace secciones
