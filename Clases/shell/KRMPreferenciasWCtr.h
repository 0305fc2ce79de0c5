#pragma once

#include "kit/controllers/ArrayController.h"
#include "kit/ui/FormWindowController.h"

#include "ui_Preferencias.h"

#include <QPointer>
#include <QString>

class QTabWidget;
class QTableView;
class QPushButton;
namespace kit::undo {
class UndoManager;
}

// The preferences window: the settings record, the user's own contact, the units of new artworks
// and the four short lists that other records pick from, each on a pane of its own. Edits go
// straight into the records and are undone with the rest of the program.
class KRMPreferenciasWCtr : public kit::ui::FormWindowController<Ui::Preferencias> {
    Q_OBJECT
public:
    KRMPreferenciasWCtr();
    ~KRMPreferenciasWCtr() override;

    // Outlets.
    QPointer<kit::controllers::ArrayController> matrizConfiguracion;
    QPointer<kit::controllers::ArrayController> matrizYo;
    QPointer<kit::controllers::ArrayController> matrizTipoImpuestosMae;
    QPointer<kit::controllers::ArrayController> matrizFletesMae;
    QPointer<kit::controllers::ArrayController> matrizTipoPagosMae;
    QPointer<kit::controllers::ArrayController> matrizDisciplinasMae;
    QPointer<QTabWidget> panel;

    // The context's undo manager, which every window of the program shares.
    kit::undo::UndoManager* windowWillReturnUndoManager();

    void mostrarSoftware();
    void mostrarPersonal();
    void mostrarUnidades();
    void mostrarDisciplinas();
    void mostrarImpuestos();
    void mostrarFletes();
    void mostrarTipoPagos();

    // The tab view shows another pane: the window is named after it.
    void tabView(QTabWidget* tabView, QWidget* tabViewItem);

protected:
    void connectForm() override;
    void windowDidLoad() override;

private:
    void mostrarPanel(const QString& identificador);
    void ponerTitulo();
    void enlazarPersonal();
    void enlazarAgenda();
    void enlazarTablas();
    void enlazarLista(QTableView* tabla, QPushButton* agregar, QPushButton* quitar,
                      kit::controllers::ArrayController* matriz);
    void agregar(QTableView* tabla, kit::controllers::ArrayController* matriz);
    void quitar(kit::controllers::ArrayController* matriz);
};
