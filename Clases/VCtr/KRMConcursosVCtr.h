#pragma once

#include "VCtr/KRMObraSelectorVCtr.h"
#include "images/KRMCargadorDelegadoProtocolo.h"
#include "shell/KRMSeccionVCtr.h"

#include "ui_Concursos.h"

#include <QPointer>

#include <memory>

class KRMCargador;
class KRMContrladorMatrizConFotos;
class QAction;
class QTableView;
class QToolBar;
namespace kit::ui {
class Popover;
}

// The contests section: the prizes, newest first, each with its contact, its photo and the artwork
// it was won with, chosen through the artwork selector.
class KRMConcursosVCtr : public KRMSeccionVCtr,
                         public KRMObraSelectorDelegadoProtocolo,
                         public KRMCargadorDelegadoProtocolo {
    Q_OBJECT
public:
    explicit KRMConcursosVCtr(QObject* parent = nullptr);
    ~KRMConcursosVCtr() override;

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
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void connectForm();
    void crearBarra();

    Ui::Concursos ui;
    // The selector's delegate: this section, while it lives.
    std::shared_ptr<KRMObraSelectorDelegadoProtocolo> delegadoSelector_;
};
