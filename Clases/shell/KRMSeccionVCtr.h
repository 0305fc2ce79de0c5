#pragma once

#include "kit/bind/ControllerModel.h"
#include "kit/data/Predicate.h"
#include "kit/ui/ViewController.h"

#include <QVariant>

class QMenu;
namespace kit::controllers {
class ArrayController;
}
namespace kit::data {
class Context;
}

// A section of the console whose own controller has not been written yet: the view of its form
// name, empty, with an empty toolbar.
class KRMSeccionVCtr : public kit::ui::ViewController {
    Q_OBJECT
public:
    explicit KRMSeccionVCtr(const QString& nombreNib, QObject* parent = nullptr);

    QString nombreNib() const { return nombreNib_; }

protected:
    QWidget* loadView() override;

    // A table column that shows the value at the key path and is edited in the section's form.
    static kit::bind::Column columnaDeLectura(const QString& titulo, const QString& ruta,
                                              kit::bind::Options opciones = {});
    // Dates in a table cell, in the medium style.
    static kit::bind::Options conFecha();
    // A controller of the entity in the context (with that fetch predicate), owned by `dueno`.
    template <class Controller>
    static Controller* nuevoControlador(QObject* dueno, kit::data::Context* contexto, const QString& entidad,
                                        const QString& prediccion = {}) {
        auto* c = new Controller(dueno);
        c->setEntityName(entidad);
        if (!prediccion.isEmpty()) c->setFetchPredicate(kit::data::Predicate::parse(prediccion));
        c->setManagedObjectContext(contexto);
        return c;
    }
    // The key path of the attribute in a controller's selection: "selection.<clave>".
    static QString enSeleccion(const char* clave);
    // The table data of a section's list: the arranged count, and the arranged record of a row
    // (nothing for a row outside them).
    static int filasDe(const kit::controllers::ArrayController* matriz);
    static QVariant registroEnFila(const kit::controllers::ArrayController* matriz, int fila);
    // Pops the menu up with its top left corner at the bottom left corner of the control that
    // asked for it; nothing without a menu.
    static void abrirMenuDebajo(QMenu* menu, QWidget* control);

private:
    QString nombreNib_;
};
