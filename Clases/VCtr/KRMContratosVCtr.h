#pragma once

#include "shell/KRMSeccionConForm.h"

#include "ui_Contratos.h"

#include <QList>
#include <QPointer>
#include <QVariant>

class QLineEdit;
class QTableView;
class QTextEdit;
class QToolBar;
namespace kit::controllers {
class ArrayController;
class Observation;
} // namespace kit::controllers

// The contracts section: the table of the representation contracts, latest signature first, and
// the form of the selected one (title, kind, number, exclusivity, contact, dates, body and notes).
class KRMContratosVCtr : public KRMSeccionConForm<Ui::Contratos> {
    Q_OBJECT
public:
    explicit KRMContratosVCtr(KRMDelegado& programa, QObject* parent = nullptr);

    // Controllers, owned by the section.
    kit::controllers::ArrayController* matrizContratos = nullptr;
    // The contacts offered for a contract's contact, by full name.
    kit::controllers::ArrayController* matrizContactosMae = nullptr;

    // Outlets.
    QPointer<QToolBar> barraTool;
    QPointer<QTableView> contratosTV;
    QPointer<QLineEdit> tituloTF;
    QPointer<QTextEdit> cuerpoTV;
    QPointer<QAction> agregarContratoTI, removerContratoTI, imprimirTI;

    // Keeps the observation of the arranged contracts for as long as the section lives.
    QList<QPointer<kit::controllers::Observation>> observadores;

    void agregarContrato();
    void removerContrato();
    int numberOfRowsInTableView(QTableView* tabla) const;
    QVariant tableViewObjectValueForRow(QTableView* tabla, int fila) const;
    void imprimir();

protected:
    void viewDidLoad() override;

private:
    void crearControladores() override;
    void connectForm() override;
    void crearBarra() override;

    KRMVistaPrimero vistaPrimero_{this};
};
