#pragma once

#include "kit/bind/ControllerModel.h"
#include "kit/data/Object.h"

#include <QString>

class KRMDelegado;
class QAction;
class QTableView;
class QToolBar;
namespace kit::controllers {
class ArrayController;
}
namespace kit::ui {
class ViewController;
}

// What the events sections share in wiring their forms.
namespace secciones {

// A list of the controller's records, a row each, sorted by a header click; its columns as wide as
// what they show, the columns of names (`nombres`) taking the rest.
void lista(QTableView* tabla, kit::controllers::ArrayController* matriz,
           const QList<kit::bind::Column>& columnas, const QList<int>& nombres);

// Ends the toolbar with the section's title.
void ponerTitulo(QToolBar* barra, const QString& titulo);
// The add and remove items are enabled as the controller can add and remove.
void habilitarAltasYBajas(QObject* receptor, kit::controllers::ArrayController* matriz, QAction* agregar,
                          QAction* quitar);
// Removes the selected records of the controller; a removal the store refuses is presented over the
// section's window.
bool quitarSeleccion(kit::controllers::ArrayController* matriz, kit::ui::ViewController* seccion);
// Removes the selected records of the controller, as one step of that name.
void quitarElegidos(kit::controllers::ArrayController* matriz, const QString& nombre,
                    kit::ui::ViewController* seccion);

kit::data::Object* primero(const kit::controllers::ArrayController* matriz);
// The first selected own contact of the program, when there is one.
kit::data::Object* yoElegido(KRMDelegado& programa);
// Names the open undo step of the context of `matriz`, when it has an undo manager.
void nombrarAccion(const kit::controllers::ArrayController* matriz, const QString& nombre);

} // namespace secciones
