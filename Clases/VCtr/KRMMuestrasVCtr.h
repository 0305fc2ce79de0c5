#pragma once

#include "VCtr/KRMObraSelectorVCtr.h"
#include "images/KRMCargadorDelegadoProtocolo.h"
#include "shell/KRMSeccionConForm.h"

#include "kit/ui/Popover.h"

#include "ui_Muestras.h"

#include <QPointer>

#include <memory>

class KRMCargador;
class KRMContrladorMatrizConFotos;
class KRMMuestraEncMO;
class QAction;
class QTableView;
class QTextEdit;
class QToolBar;
namespace kit::ui {
class TabStack;
} // namespace kit::ui

// The exhibitions section: the exhibitions, newest first, and the one selected in tabs: its general
// data with its photo, its declared artists, the artworks shown (each chosen through the artwork
// selector), its guests and its prologue.
class KRMMuestrasVCtr : public KRMSeccionConForm<Ui::Muestras>,
                        public KRMObraSelectorDelegadoProtocolo,
                        public KRMCargadorDelegadoProtocolo {
    Q_OBJECT
public:
    explicit KRMMuestrasVCtr(KRMDelegado& programa, QObject* parent = nullptr);

    // Observation contexts; the handler tells them apart by these alone.
    const int cambioMuestrasArranged = 0;
    const int cambioMuestrasSelected = 1;
    const int cambioDetObrasArranged = 2;
    const int cambioDetInvitadosArranged = 3;

    // Controllers, owned by the section.
    KRMContrladorMatrizConFotos* matrizContactosMae = nullptr;
    KRMContrladorMatrizConFotos* matrizObrasMae = nullptr;
    kit::controllers::ArrayController* matrizDetInvitados = nullptr;
    kit::controllers::ArrayController* matrizDetObras = nullptr;
    KRMContrladorMatrizConFotos* matrizMuestrasEnc = nullptr;
    KRMContrladorMatrizConFotos* matrizConfiguracion = nullptr;
    // The declared artists of the selected exhibition.
    kit::controllers::ArrayController* matrizArtistas = nullptr;

    // Outlets.
    QPointer<QToolBar> barraTool;
    QPointer<QTableView> muestrasTV;
    QPointer<QTableView> detObrasTV;
    QPointer<QTableView> detInvitadosTV;
    QPointer<kit::ui::TabStack> panel;
    QPointer<KRMCargador> cargador;
    QPointer<QAction> generalTI, artistasTI, obrasTI, invitadosTI, prologoTI;
    QPointer<QAction> agregarMuestraTI, quitarMuestraTI, imprimirTI;
    QPointer<QTextEdit> prologoTV;

    std::unique_ptr<kit::ui::Popover> obraSelectorPopover;

    void mostrarGeneral();
    void mostrarArtistas();
    void mostrarObras();
    void mostrarInvitados();
    void mostrarPrologo();
    void mostrarPanel(const QString& identificador);
    void agregarMuestra();
    // Prints the selected exhibition with its artworks.
    void imprimir();
    void tabViewDidSelectTabViewItem(kit::ui::TabStack* tabView, int item);
    int numberOfRowsInTableView(QTableView* tabla) const;
    // The record of the row; "No deberia pasar" for any other table.
    QVariant tableViewObjectValueForRow(QTableView* tabla, int fila) const;
    // Shows the artwork selector by `remitente`: below a button, left of a table.
    void abrirObraSelector(QWidget* remitente);
    void obraHaSidoElegidaEnSelector(KRMObraMO* obra) override;
    // Flags the selected exhibition for refresh, as undo and redo do again.
    void prepararUndoObraElegida();
    // Flags `muestra` and registers the step that flags it again.
    void prepararUndoObraElegida(KRMMuestraEncMO* muestra);
    void objetoEnCargadorHaSidoAgregado(KRMMO* registro) override;
    void observeValueForKeyPath(int contexto);

    // The line, guest and artist buttons of the tabs.
    void agregarDetObra();
    void quitarDetObra();
    void agregarInvitado();
    void quitarInvitado();
    void agregarArtista();
    void quitarArtista();

protected:
    void viewDidLoad() override;

private:
    void crearControladores() override;
    void connectForm() override;
    void crearBarra() override;
    void observar(kit::controllers::ArrayController* matriz, int contexto);
    void ponerArtistasIniciales(KRMMuestraEncMO* muestra);

    std::shared_ptr<KRMObraSelectorDelegadoProtocolo> delegadoSelector_;

    KRMVistaPrimero vistaPrimero_{this};
};
