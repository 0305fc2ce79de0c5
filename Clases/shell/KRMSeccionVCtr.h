#pragma once

#include "shell/KRMVistaPrimero.h"

#include "kit/bind/ControllerModel.h"
#include "kit/controllers/ArrayController.h"
#include "kit/data/Predicate.h"
#include "kit/ui/ViewController.h"

#include <QVariant>

#include <optional>

class QAction;
class QMenu;
class QToolBar;
class KRMDelegado;
namespace kit::data {
class Context;
}

// A section of the console. Its view is made in four steps: the form (cargarFormulario), the
// controllers (crearControladores), the form's connections (connectForm), the toolbar (crearBarra).
// The section owns its controllers as its children (nuevoControlador); its last member, a
// KRMVistaPrimero, drops the view before anything the view shows or calls goes. Whoever makes a
// section hands it the program it works in (the store's context, the settings, the console).
class KRMSeccionVCtr : public kit::ui::ViewController {
    Q_OBJECT
public:
    explicit KRMSeccionVCtr(KRMDelegado& programa, QObject* parent = nullptr);

protected:
    QWidget* loadView() final;
    virtual QWidget* cargarFormulario() = 0;
    virtual void crearControladores() {}
    virtual void connectForm() {}
    virtual void crearBarra() {}

    KRMDelegado& programa() const { return programa_; }
    // The store's context the section's controllers work on.
    kit::data::Context* contextoDeSeccion() const;
    // A controller of the entity (with that fetch predicate), owned by the section. One that may
    // have nothing selected starts so; the others select their first record.
    template <class Controller = kit::controllers::ArrayController>
    Controller* nuevoControlador(const QString& entidad, const QString& prediccion = {},
                                 bool evitaSeleccionVacia = true) {
        auto* c = new Controller(this);
        c->setAvoidsEmptySelection(evitaSeleccionVacia);
        c->setEntityName(entidad);
        if (!prediccion.isEmpty()) c->setFetchPredicate(kit::data::Predicate::parse(prediccion));
        c->setManagedObjectContext(contextoDeSeccion());
        return c;
    }

    // A table column that shows the value at the key path; unless `editable`, the value is edited
    // in the section's form.
    static kit::bind::Column columna(const QString& titulo, const QString& ruta,
                                     kit::bind::Options opciones = {}, bool editable = false,
                                     Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter);
    // Figures line up on the right.
    static constexpr Qt::Alignment aLaDerecha = Qt::AlignRight | Qt::AlignVCenter;
    // Dates in a table cell, in the medium style.
    static kit::bind::Options conFecha();
    // The key path of the attribute in a controller's selection: "selection.<clave>".
    static QString enSeleccion(const char* clave);
    // The table data of a section's list: the arranged count, and the arranged record of a row
    // (nothing for a row outside them).
    static int filasDe(const kit::controllers::ArrayController* matriz);
    static QVariant registroEnFila(const kit::controllers::ArrayController* matriz, int fila);
    // The section's toolbar, installed as its own: fixed in place, its buttons in `estilo` and its
    // icons `lado` pixels square when given.
    QToolBar* nuevaBarra(const QString& nombreObjeto, std::optional<Qt::ToolButtonStyle> estilo = {},
                         int lado = 0);
    // An item at the end of the toolbar, with the bundle image `imagen` when one is named.
    static QAction* accion(QToolBar* barra, const char* nombreObjeto, const QString& texto,
                           const QString& imagen = {});
    static QIcon icono(const QString& imagen);
    // The identifier of a tab's page (its "identifier" property); none for another value.
    static QString identificadorDe(const QWidget* pagina);
    // A Boolean attribute's value: true only when it is set and true.
    static bool esVerdadero(const QVariant& valor);
    // Pops the menu up with its top left corner at the bottom left corner of the control that
    // asked for it; nothing without a menu.
    static void abrirMenuDebajo(QMenu* menu, QWidget* control);

private:
    KRMDelegado& programa_;
};
