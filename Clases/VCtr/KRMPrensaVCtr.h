#pragma once

#include "shell/KRMSeccionConForm.h"

#include "kit/data/SortDescriptor.h"

#include "ui_Prensa.h"

#include <QList>
#include <QPointer>
#include <QVariant>

class KRMCargador;
class KRMContrladorMatrizConFotos;
class QTableView;
class QToolBar;

// The press section: the table of the press reviews, latest first, the photo well of the selected
// review's clipping and the form of its name, medium, author, contact, date, text and notes.
// Adding and removing are the press controller's own, together with the clippings' photo files.
class KRMPrensaVCtr : public KRMSeccionConForm<Ui::Prensa> {
    Q_OBJECT
public:
    explicit KRMPrensaVCtr(KRMDelegado& programa, QObject* parent = nullptr);

    // Observation contexts; the handler tells them apart by these alone.
    const int cambioPrensaArranged = 0;
    const int cambioPrensaSeleccion = 1;

    // Outlets.
    QPointer<QToolBar> barraTool;
    QPointer<KRMCargador> cargador;
    QPointer<QTableView> prensaTV;
    QPointer<QAction> agregarPrensaTI, quitarPrensaTI, imprimirTI;

    // Controllers, owned by the section.
    KRMContrladorMatrizConFotos* matrizPrensa = nullptr;
    KRMContrladorMatrizConFotos* matrizContactos = nullptr;

    // The orders the controllers are given.
    const QList<kit::data::SortDescriptor> ordenMatrizPrensa;
    const QList<kit::data::SortDescriptor> ordenMatrizContactos;

    // An edited name, medium or date takes its place in the order.
    void confirmarTexto();
    void imprimir();
    int numberOfRowsInTableView(QTableView* tabla) const;
    QVariant tableViewObjectValueForRow(QTableView* tabla, int fila) const;
    void observeValueForKeyPath(int contexto);

    // How many times the table was reloaded for a change of the arranged reviews.
    int recargasTabla() const { return recargasTabla_; }

protected:
    void viewDidLoad() override;

private:
    void crearControladores() override;
    void connectForm() override;
    void crearBarra() override;
    void observar(const QString& ruta, int contexto);

    int recargasTabla_ = 0;

    KRMVistaPrimero vistaPrimero_{this};
};
