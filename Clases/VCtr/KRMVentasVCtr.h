#pragma once

#include "VCtr/KRMObraSelectorVCtr.h"
#include "VCtr/MatrizDeVentas.h"
#include "shell/KRMSeccionConForm.h"

#include "kit/controllers/ArrayController.h"
#include "kit/ui/Popover.h"

#include "ui_Ventas.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class KRMContrladorMatrizConFotos;
class KRMGraficoDeVentas;
class KRMObraMO;
class KRMOperacionEncMO;
class QAbstractButton;
class QLineEdit;
class QTabWidget;
class QTableView;
class QToolBar;

// The sales section: a list tab with the documents of a date range and an invoice tab in which one
// document is edited with its lines, tax lines and payments. The stored totals of the selected
// document (net, discount, each tax line's amount, the tax and payment totals) follow every edit
// through recalcular().
class KRMVentasVCtr : public KRMSeccionConForm<Ui::Ventas>, public KRMObraSelectorDelegadoProtocolo {
    Q_OBJECT
public:
    explicit KRMVentasVCtr(KRMDelegado& programa, const QString& nibName = QStringLiteral("Ventas"),
                           QObject* parent = nullptr);

    // Controllers, made with the view.
    MatrizDeVentas* matrizOpEnc = nullptr;
    kit::controllers::ArrayController* matrizOpDet = nullptr;
    kit::controllers::ArrayController* matrizTipoImpuesto = nullptr;
    kit::controllers::ArrayController* matrizImpuestos = nullptr;
    kit::controllers::ArrayController* matrizPagos = nullptr;
    kit::controllers::ArrayController* matrizObrasMae = nullptr;
    kit::controllers::ArrayController* matrizFletesMae = nullptr;
    kit::controllers::ArrayController* matrizTipoPagosMae = nullptr;
    kit::controllers::ArrayController* matrizContactosMae = nullptr;
    QPointer<KRMContrladorMatrizConFotos> matrizConfiguracion;

    // Outlets.
    QPointer<QToolBar> barraTool;
    QPointer<QAction> listaVentasTI;
    QPointer<QAction> facturaTI;
    QPointer<QAction> imprimirTI;
    QPointer<QLabel> tituloToolbarLb;
    QPointer<QTableView> ventasTableView;
    QPointer<QTableView> opDetTableView;
    QPointer<QTableView> impuestosTableView;
    QPointer<QTableView> pagosTableView;
    QPointer<QTabWidget> panel;
    QPointer<QLineEdit> impuestosTxt;
    QPointer<QDateTimeEdit> fechaDesde;
    QPointer<QDateTimeEdit> fechaHasta;
    QPointer<QAbstractButton> selectorObraBtn;
    // The sales of the listed range, on the list tab.
    QPointer<KRMGraficoDeVentas> graficoVentas;
    std::unique_ptr<kit::ui::Popover> obraSelectorPopover;

    // Documents.
    void borrarFactura();
    void mostrarImprimirFactura();
    void mostrarListarFactura();
    void mostrarFactura();
    void agregarFactura();
    void mostrarFacturaConIndice(int indice);
    void mostarFacturaDetermianda(const QList<KRMOperacionEncMO*>& facturas);
    void undearElegirFactura(const QList<KRMOperacionEncMO*>& facturas);
    // Lines, taxes, buyer, totals and payments.
    // A new line, then the artwork selector beside `remitente` (the selector button when none).
    void agregarOpDet(QWidget* remitente = nullptr);
    void elegirObra();
    void elegirImpuesto();
    void elegirComprador();
    void recalcular();
    // `remitente` holds the number just typed (its text, or its "value" property).
    void validarNumeroFactura(QObject* remitente);
    void pagar();
    // The list.
    void ponerDesdeHastaListado();
    void filtrarVentas();
    // On the list tab, the sales list titled with the range the list is filtered to; on any other
    // tab, the invoice of the selected document with its totals footer.
    void imprimir();
    void dobleClickEnVentaListado();
    // Opens the document of the row that holds `remitente`, a view inside a row of the list.
    void abrirEditorFactura(QWidget* remitente);
    // The tab view shows another tab; the toolbar follows.
    void tabView(QTabWidget* tabView, QWidget* tabViewItem);
    // The data source of the four tables: a row count, and the record of a row ("No deberia pasar"
    // for any other table).
    int numberOfRowsInTableView(const QTableView* tableView) const;
    QVariant tableView(const QTableView* tableView, int column, int row) const;
    void abrirObraSelector(QWidget* remitente);
    void obraHaSidoElegidaEnSelector(KRMObraMO* obra) override;

    // What the observations do, one for each thing observed.
    void cambioSeleccionImporte();
    void cambioArrangedPagos();
    void cambioArrangedImpuesto();
    void cambioArrangedOpDet();
    void cambioArrangedVenta();

protected:
    void crearControladores() override;
    void connectForm() override;
    void crearBarra() override;
    void viewDidLoad() override;

private:
    void conectarControles();
    void observar();
    void recargar(QTableView* tabla);
    void seguirSeleccionListado();
    void mostrarSeleccionListado();
    void ordenarListado(int columna);
    void mostrarPestana(const QString& identificador);
    kit::controllers::ArrayController* matrizDe(const QTableView* tabla) const;
    KRMOperacionEncMO* facturaElegida() const;
    bool hayUnaFactura() const;
    // Selects the listed document of that row and shows it, the list's filter kept.
    void abrirFila(int fila);
    void agregarParte(kit::controllers::ArrayController* matriz);
    void quitar(kit::controllers::ArrayController* matriz, const QString& accion);

    // The selector's delegate: this section, held by the selector without owning it.
    std::shared_ptr<KRMObraSelectorDelegadoProtocolo> delegadoSelector_;
    // Set while one user action adds a line, so that adding and opening the selector stop there.
    bool agregandoLinea_ = false;
    int filaCliqueada_ = -1;
    // Set while the program, not the user, changes the list's selection.
    bool mostrandoSeleccion_ = false;
    KRMVistaPrimero vistaPrimero_{this};
};
