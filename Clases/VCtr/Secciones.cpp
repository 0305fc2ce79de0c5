#include "VCtr/Secciones.h"

#include "shell/KRMBundle.h"
#include "shell/KRMDelegado.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/bind/Tables.h"
#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"
#include "kit/text/Formatters.h"
#include "kit/ui/ColumnFitter.h"
#include "kit/undo/UndoManager.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QTableView>
#include <QToolBar>

namespace secciones {

kit::bind::Column columna(const QString& titulo, const QString& ruta) {
    kit::bind::Column c;
    c.title = titulo;
    c.keyPath = ruta;
    c.editable = false;
    return c;
}

kit::bind::Column columnaFecha(const QString& titulo, const QString& ruta) {
    kit::bind::Column c = columna(titulo, ruta);
    c.options.formatter = std::make_shared<kit::text::DateFormatter>();
    return c;
}

void lista(QTableView* tabla, kit::controllers::ArrayController* matriz,
           const QList<kit::bind::Column>& columnas, const QList<int>& nombres) {
    kit::bind::table(tabla, matriz, columnas);
    new kit::ui::ColumnFitter(tabla, nombres);
    tabla->verticalHeader()->hide();
}

QIcon icono(const QString& nombre) {
    return QIcon(QPixmap::fromImage(KRMBundle::imagenNombrada(nombre)));
}

QToolBar* barra(const QString& nombreObjeto) {
    auto* b = new QToolBar;
    b->setObjectName(nombreObjeto);
    b->setMovable(false);
    b->setIconSize(QSize(28, 28));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return b;
}

QAction* accion(QToolBar* barra, const char* nombreObjeto, const QString& texto, const QString& imagen) {
    QAction* a = barra->addAction(imagen.isEmpty() ? QIcon() : icono(imagen), texto);
    a->setObjectName(QString::fromLatin1(nombreObjeto));
    return a;
}

void ponerTitulo(QToolBar* barra, const QString& titulo) {
    auto* etiqueta = new QLabel(titulo);
    etiqueta->setObjectName(QStringLiteral("tituloToolbarLb"));
    etiqueta->setContentsMargins(12, 0, 12, 0);
    barra->addWidget(etiqueta);
}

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
    habilitar();
}

void quitarElegidos(kit::controllers::ArrayController* matriz, const QString& nombre) {
    if (matriz->selectedObjects().isEmpty()) return;
    matriz->remove();
    nombrarAccion(matriz, nombre);
}

kit::data::Object* primero(const kit::controllers::ArrayController* matriz) {
    if (!matriz) return nullptr;
    const kit::data::ObjectList seleccion = matriz->selectedObjects();
    return seleccion.isEmpty() ? nullptr : seleccion.first();
}

kit::data::Object* yoElegido() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado) return nullptr;
    return dynamic_cast<KRMContactoMO*>(primero(delegado->matrizYo()));
}

void nombrarAccion(const kit::controllers::ArrayController* matriz, const QString& nombre) {
    kit::data::Context* contexto = matriz ? matriz->managedObjectContext() : nullptr;
    if (kit::undo::UndoManager* deshacer = contexto ? contexto->undoManager() : nullptr)
        deshacer->setActionName(nombre);
}

} // namespace secciones
