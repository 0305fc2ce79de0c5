#pragma once

#include "VCtr/KRMObraSelectorVCtr.h"
#include "images/KRMCargadorDelegadoProtocolo.h"
#include "shell/KRMSeccionConForm.h"

#include "kit/ui/Popover.h"

#include "ui_Concursos.h"

#include <QPointer>

#include <memory>

class KRMCargador;
class KRMContrladorMatrizConFotos;
class QAction;
class QTableView;
class QToolBar;

// The contests section: the prizes, newest first, each with its contact, its photo and the artwork
// it was won with, chosen through the artwork selector.
class KRMConcursosVCtr : public KRMSeccionConForm<Ui::Concursos>,
                         public KRMObraSelectorDelegadoProtocolo,
                         public KRMCargadorDelegadoProtocolo {
    Q_OBJECT
public:
    explicit KRMConcursosVCtr(KRMDelegado& programa, QObject* parent = nullptr);

    // Observation context of the arranged prizes.
    const int cambioConcursosArranged = 0;

    // Controllers, owned by the section.
    KRMContrladorMatrizConFotos* matrizConcursos = nullptr;
    // Every contact, for the contact choice.
    kit::controllers::ArrayController* matrizContactos = nullptr;

    // Outlets.
    QPointer<QTableView> concursosTV;
    QPointer<QToolBar> barraTool;
    QPointer<KRMCargador> cargador;
    QPointer<QAction> agregarConcursoTI, quitarConcursoTI;

    std::unique_ptr<kit::ui::Popover> obraSelectorPopover;

    void agregarConcurso();
    int numberOfRowsInTableView(QTableView* tabla) const;
    QVariant tableViewObjectValueForRow(QTableView* tabla, int fila) const;
    // Shows the artwork selector above `remitente`.
    void abrirObraSelector(QWidget* remitente);
    void obraHaSidoElegidaEnSelector(KRMObraMO* obra) override;
    void objetoEnCargadorHaSidoAgregado(KRMMO* registro) override;
    void observeValueForKeyPath(int contexto);

protected:
    void viewDidLoad() override;

private:
    void crearControladores() override;
    void connectForm() override;
    void crearBarra() override;

    // The selector's delegate: this section, while it lives.
    std::shared_ptr<KRMObraSelectorDelegadoProtocolo> delegadoSelector_;

    KRMVistaPrimero vistaPrimero_{this};
};
