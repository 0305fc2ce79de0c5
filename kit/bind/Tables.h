#pragma once

#include "kit/bind/ControllerModel.h"

class QListView;
class QTableView;

namespace kit::bind {

// Shows an array controller's arranged objects in a view through a ControllerModel, with the view's
// selection and the controller's kept in step both ways, the header sorting by the clicked column,
// and a cell being edited committed by the context's commitEditing. A typed text a column's
// formatter refuses is reported, and the cell opens again with it for correction. The model belongs
// to the view.
ControllerModel* table(QTableView* view, controllers::ArrayController* controller, QList<Column> columns);
ControllerModel* list(QListView* view, controllers::ArrayController* controller, Column column);

} // namespace kit::bind
