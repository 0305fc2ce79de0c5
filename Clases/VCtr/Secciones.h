#pragma once

#include "kit/bind/ControllerModel.h"
#include "kit/data/Object.h"

#include <QIcon>
#include <QString>

class QAction;
class QTableView;
class QToolBar;
namespace kit::controllers {
class ArrayController;
}
namespace kit::data {
class Context;
}

// What the events sections share in wiring their forms.
namespace secciones {

// A controller of the entity on the context, owned by `dueno`.
template <class Controller>
Controller* controlador(QObject* dueno, kit::data::Context* contexto, const QString& entidad) {
    auto* c = new Controller(dueno);
    c->setEntityName(entidad);
    c->setManagedObjectContext(contexto);
    return c;
}

// A read-only column of a list; editing happens in the form beside it.
kit::bind::Column columna(const QString& titulo, const QString& ruta);
// A read-only column of dates, shown without the time of day.
kit::bind::Column columnaFecha(const QString& titulo, const QString& ruta);
// A list of the controller's records, a row each, sorted by a header click; its columns as wide as
// what they show, the columns of names (`nombres`) taking the rest.
void lista(QTableView* tabla, kit::controllers::ArrayController* matriz,
           const QList<kit::bind::Column>& columnas, const QList<int>& nombres);

QIcon icono(const QString& nombre);
// The section's toolbar, as the console installs it.
QToolBar* barra(const QString& nombreObjeto);
QAction* accion(QToolBar* barra, const char* nombreObjeto, const QString& texto, const QString& imagen = {});

// Ends the toolbar with the section's title.
void ponerTitulo(QToolBar* barra, const QString& titulo);
// The add and remove items are enabled as the controller can add and remove.
void habilitarAltasYBajas(QObject* receptor, kit::controllers::ArrayController* matriz, QAction* agregar,
                          QAction* quitar);
// Removes the selected records of the controller, as one step of that name.
void quitarElegidos(kit::controllers::ArrayController* matriz, const QString& nombre);

kit::data::Object* primero(const kit::controllers::ArrayController* matriz);
// The first selected own contact of the application delegate, when there is one.
kit::data::Object* yoElegido();
// Names the open undo step of the context of `matriz`, when it has an undo manager.
void nombrarAccion(const kit::controllers::ArrayController* matriz, const QString& nombre);

} // namespace secciones
