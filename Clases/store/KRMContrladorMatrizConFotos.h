#pragma once

#include "kit/controllers/ArrayController.h"

#include <QString>

// The array controller of records that carry photo files: adding and deleting name their undo
// action after the record kind, and a deleted record's photo files wait in backups, coming back
// when the deletion is undone.
class KRMContrladorMatrizConFotos : public kit::controllers::ArrayController {
    Q_OBJECT
public:
    using ArrayController::ArrayController;

    // Moves the file at `ruta` (when there is one) to a new backup and registers the step that
    // brings it back.
    virtual void prepararUndoImagenRuta(const QString& ruta);
    // Brings the backup back to `hasta` and registers the step that puts it aside again.
    virtual void prepararRedoImagenDe(const QString& respaldo, const QString& hasta);

    // Inserts a record of the entity and adds it, as "Add " + its display name.
    void add() override;
    // Deletes the selected records with their photo files, as "Delete " + the display name; stops at
    // the first one refused and answers false with its reason.
    bool remove(kit::Error* error = nullptr) override;

private:
    void procesarCambios();
};
