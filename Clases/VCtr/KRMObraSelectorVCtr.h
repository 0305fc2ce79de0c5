#pragma once

#include "kit/controllers/ArrayController.h"
#include "shell/KRMSeccionConForm.h"

#include "ui_ObraSelector.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class KRMObraMO;
class QAbstractButton;
class QTabWidget;
class QTableView;
namespace kit::ui {
class Popover;
}

// What receives the artwork chosen in the selector. Sections adopt it, or hand the selector a
// function through llamando().
class KRMObraSelectorDelegadoProtocolo {
public:
    virtual ~KRMObraSelectorDelegadoProtocolo() = default;
    virtual void obraHaSidoElegidaEnSelector(KRMObraMO* obra) = 0;

    // An adopter that calls `eleccion` with the chosen artwork.
    static std::shared_ptr<KRMObraSelectorDelegadoProtocolo>
    llamando(std::function<void(KRMObraMO*)> eleccion);
};

// The artwork picker that the sales, exhibitions and contests sections show in a popover: a
// navigator of collections or artists beside the artworks of the one selected there. Selecting an
// artwork row is the choice: it goes at once to `delegado`, which applies it and closes the popover.
//
// A section shows it with mostrarEnPopover(), which makes the selector on the first showing and
// clears the previous choice on every later one.
class KRMObraSelectorVCtr : public KRMSeccionConForm<Ui::ObraSelector> {
    Q_OBJECT
public:
    explicit KRMObraSelectorVCtr(KRMDelegado& programa,
                                 const QString& nibName = QStringLiteral("ObraSelector"),
                                 QObject* parent = nullptr);

    // What a section does each time it shows the selector from `remitente` on `borde`: the popover's
    // selector is made on the first showing, in `programa` with `delegado`; later showings clear the artworks
    // table's selection, so that choosing the same artwork again counts. Answers the selector.
    static KRMObraSelectorVCtr* mostrarEnPopover(KRMDelegado& programa, kit::ui::Popover& popover,
                                                 std::shared_ptr<KRMObraSelectorDelegadoProtocolo> delegado,
                                                 QWidget* remitente, Qt::Edge borde);

    // Outlets.
    QPointer<QTableView> coleccionesTV;
    QPointer<QTableView> artistasTV;
    QPointer<QTableView> obrasTV;
    QPointer<QTabWidget> panelNavegador;
    QPointer<QAbstractButton> navegadorColeccionesBtn;
    QPointer<QAbstractButton> navegadorArtistasBtn;

    // Made with the view; they work on the shared context.
    kit::controllers::ArrayController* matrizColecciones = nullptr;
    kit::controllers::ArrayController* matrizArtistas = nullptr;
    kit::controllers::ArrayController* matrizObras = nullptr;

    // Receives the choice; none until the caller sets it.
    std::shared_ptr<KRMObraSelectorDelegadoProtocolo> delegado;

    void ponerOrdenes();
    void actualizarFiltros();
    void mostrarPorColeccion();
    void mostrarPorArtita();
    // The navigator shows another tab.
    void tabView(QTabWidget* tabView, QWidget* tabViewItem);
    // The data source of the three tables: a row count, and the record of a row ("nada" for any
    // other table).
    int numberOfRowsInTableView(const QTableView* tableView) const;
    QVariant tableView(const QTableView* tableView, int column, int row) const;
    // The selection of a table changed; for the artworks table, that is the choice.
    void tableViewSelectionDidChange(QTableView* tableView);

protected:
    void crearControladores() override;
    void connectForm() override;
    void viewDidLoad() override;

private:
    class Fuente;

    void observar();
    void recargar(QTableView* tabla);
    void ajustarColumnas();
    void seguirSeleccion(QTableView* tabla, kit::controllers::ArrayController* matriz);
    void mostrarSeleccion(QTableView* tabla, const kit::controllers::ArrayController* matriz);
    kit::controllers::ArrayController* matrizDe(const QTableView* tabla) const;

    // Set while the program, not the user, changes a table's selection.
    bool mostrando_ = false;
    KRMVistaPrimero vistaPrimero_{this};
};
