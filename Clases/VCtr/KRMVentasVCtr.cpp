/*
 * Runs the sales section: a list of documents filtered by date, and an editor for the selected
 * document with its lines, tax lines and payments. matrizOpEnc is the centre: the part controllers
 * take their content from its selection, the controls bind to it and the list model reads its rows
 * through the section. Edits return as observations or control actions, and recalcular, where many
 * of them end, hands the selected document to KRMFactura. Controllers are made first, then
 * connected to the form, and observed from viewDidLoad on. The flag mostrandoSeleccion_ keeps list
 * and controller from answering each other's selection changes.
 */
#include "VCtr/KRMVentasVCtr.h"

#include "VCtr/Secciones.h"
#include "format/KRMFormatoMoneda.h"
#include "format/KRMFormatoPorcentaje.h"
#include "people/KRMGraficoDeVentas.h"
#include "reports/KRMImpresionVentas.h"
#include "shell/KRMBundle.h"
#include "shell/KRMDelegado.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMFactura.h"
#include "store/KRMObraMO.h"
#include "store/KRMOperacionEncMO.h"

#include "kit/bind/Bind.h"
#include "kit/bind/DateEdits.h"
#include "kit/bind/Tables.h"
#include "kit/controllers/Observation.h"
#include "kit/data/Numbers.h"
#include "kit/data/Predicate.h"
#include "kit/data/SortDescriptor.h"
#include "kit/format/NumberFormatter.h"
#include "kit/ui/ColumnFitter.h"
#include "kit/ui/Popover.h"
#include "kit/undo/UndoManager.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>

namespace {

using kit::controllers::ArrayController;
using kit::data::Object;
using kit::data::ObjectList;

// Compared with the identifiers of the panel's pages, so they have to match those exactly;
// mostrarPestana leaves the current tab alone when no page matches.
const QString kListado = QStringLiteral("Listado");
const QString kFactura = QStringLiteral("Factura");

// Keeps the order and drops null entries and records of other classes, since dynamic_cast gives
// null for both.
QList<KRMOperacionEncMO*> comoFacturas(const ObjectList& objetos) {
    QList<KRMOperacionEncMO*> facturas;
    for (Object* objeto : objetos)
        if (auto* factura = dynamic_cast<KRMOperacionEncMO*>(objeto)) facturas.append(factura);
    return facturas;
}

// The way back for setSelectedObjects; null entries are left out, so the result can be shorter
// than the input.
ObjectList comoObjetos(const QList<KRMOperacionEncMO*>& facturas) {
    ObjectList objetos;
    for (KRMOperacionEncMO* factura : facturas)
        if (factura) objetos.append(factura);
    return objetos;
}

// The template argument fixes the stored type as Object*, whatever subclass is passed, so readers
// have one type to ask for.
QVariant objeto(Object* registro) {
    return QVariant::fromValue<Object*>(registro);
}

// Amounts show in the currency of the user's locale; a plain number is taken too, also in a locale
// that has no currency symbol.
class FormatoImporte : public kit::Formatter {
public:
    FormatoImporte() {
        simple_.setMaximumFractionDigits(2);
        simple_.setLenient(true);
    }

    // A decimal number is turned into a double before the currency format gets it; other values go
    // through unchanged.
    QString stringForObjectValue(const QVariant& valor) const override {
        return moneda_.stringForObjectValue(kit::isDecimal(valor) ? QVariant(kit::doubleValue(valor))
                                                                  : valor);
    }

    // The currency format is tried first, without an error slot, because its refusal is not final.
    // A text such as 12.5 that it does not take gets a second try as a plain number, and only that
    // try's message reaches the caller.
    bool getObjectValue(QVariant* valor, const QString& texto, QString* error) const override {
        return moneda_.getObjectValue(valor, texto, nullptr) || simple_.getObjectValue(valor, texto, error);
    }

private:
    KRMFormatoMoneda moneda_;
    kit::NumberFormatter simple_;
};

// One formatter, built at the first call and shared by all bindings and the list; it is handed out
// as const, so no user can change it for the others.
std::shared_ptr<const kit::Formatter> formatoMoneda() {
    static const auto formato = std::make_shared<FormatoImporte>();
    return formato;
}

std::shared_ptr<const kit::Formatter> formatoPorcentaje() {
    static const auto formato = std::make_shared<KRMFormatoPorcentaje>();
    return formato;
}

// A new formatter at each call, unlike the two above, because the number of decimals differs: 0
// for document numbers, 2 for quantities.
std::shared_ptr<const kit::Formatter> formatoNumero(int decimales) {
    auto formato = std::make_shared<kit::NumberFormatter>();
    formato->setMaximumFractionDigits(decimales);
    formato->setLenient(true);
    return formato;
}

kit::bind::Options con(std::shared_ptr<const kit::Formatter> formato) {
    kit::bind::Options opciones;
    opciones.formatter = std::move(formato);
    return opciones;
}

// The text a picker shows for having no record chosen, such as "No buyer".
kit::bind::Options sinNada(const QString& nada) {
    kit::bind::Options opciones;
    opciones.nullPlaceholder = nada;
    return opciones;
}

// The document list: the section answers its rows and records, this says how a record looks. Rows
// are read as they are painted, so a long list costs nothing until it shows.
class Listado : public QAbstractTableModel {
public:
    // The table is the model's parent, so Qt destroys the model along with it; the section is only
    // referred to, not owned.
    Listado(KRMVentasVCtr* ventas, QTableView* tabla)
        : QAbstractTableModel(tabla)
        , ventas_(ventas)
        , tabla_(tabla) {}

    // The position here is the column number, and other code counts on it: the titles in
    // headerData stand in the same order, data treats columns from 3 on as amounts, the column
    // fitter gets 2 for the buyer, and ordenarListado sorts by the key at the clicked position. A
    // column put in the middle has to be followed in all four.
    static constexpr const char* claves[] = {"numero_comprobante", "fecha", "destino_rel.nombreCompleto",
                                             "total", "saldo"};

    int rowCount(const QModelIndex& padre) const override {
        // A valid parent means a cell, and the cells of a flat table have no children, so the
        // answer is 0. At the top level the section counts the documents currently arranged.
        return padre.isValid() ? 0 : ventas_->numberOfRowsInTableView(tabla_);
    }
    int columnCount(const QModelIndex& padre) const override {
        return padre.isValid() ? 0 : int(std::size(claves));
    }

    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override {
        if (orientacion != Qt::Horizontal || rol != Qt::DisplayRole) return {};
        const QString titulos[] = {KRMVentasVCtr::tr("Number"), KRMVentasVCtr::tr("Date"),
                                   KRMVentasVCtr::tr("Buyer"), KRMVentasVCtr::tr("Total"),
                                   KRMVentasVCtr::tr("Balance")};
        return seccion >= 0 && seccion < int(std::size(titulos)) ? QVariant(titulos[seccion]) : QVariant();
    }

    QVariant data(const QModelIndex& indice, int rol) const override {
        const int columna = indice.column();
        // Columns 3 and 4, total and balance, are right aligned so that the figures line up.
        if (rol == Qt::TextAlignmentRole)
            return QVariant::fromValue(columna >= 3 ? Qt::AlignRight | Qt::AlignVCenter
                                                    : Qt::AlignLeft | Qt::AlignVCenter);
        if (rol != Qt::DisplayRole) return {};
        // The section answers with the record of the row, whatever the column; the key path then
        // picks the cell's value. A row that is no longer there gives no record and so an empty
        // cell.
        Object* registro = kit::data::objectFrom(ventas_->tableView(tabla_, columna, indice.row()));
        if (!registro) return {};
        const QVariant valor = registro->valueForKeyPath(QLatin1String(claves[columna]));
        if (columna >= 3) return formatoMoneda()->stringForObjectValue(valor);
        return kit::bind::textFor(valor, {});
    }

    // A reset makes the view ask for the row count again, but it also clears the view's selection.
    // The section's recargar puts that selection back afterwards.
    void recargar() {
        beginResetModel();
        endResetModel();
    }

private:
    KRMVentasVCtr* ventas_;
    QTableView* tabla_;
};

} // namespace

KRMVentasVCtr::KRMVentasVCtr(KRMDelegado& programa, const QString&, QObject* parent)
    : KRMSeccionConForm(programa, parent)
    , obraSelectorPopover(std::make_unique<kit::ui::Popover>()) {
    // The selector's callback holds a guarded pointer instead of this: if it is called after the
    // section is destroyed, yo is null and nothing happens.
    QPointer<KRMVentasVCtr> yo(this);
    delegadoSelector_ = KRMObraSelectorDelegadoProtocolo::llamando([yo](KRMObraMO* obra) {
        if (yo) yo->obraHaSidoElegidaEnSelector(obra);
    });
}

// The section's controllers on the shared context.
void KRMVentasVCtr::crearControladores() {
    // Needs its own class, because filtrarPorFechas and rangoAplicado, used for the list and for
    // printing, are called on it. The other controllers made here are used as plain
    // ArrayControllers.
    matrizOpEnc = nuevoControlador<MatrizDeVentas>("Operacion_enc");
    matrizTipoImpuesto = nuevoControlador("Tipo_impuesto");
    matrizObrasMae = nuevoControlador("Obras");
    matrizFletesMae = nuevoControlador("Fletes");
    matrizTipoPagosMae = nuevoControlador("Tipo_pago");
    matrizContactosMae = nuevoControlador("Contactos");
    // Sorted before their pickers fill: every artwork of the studio is listed once, not twice.
    matrizObrasMae->setSortDescriptors({{QStringLiteral("nombre"), true}});
    matrizContactosMae->setSortDescriptors({{QStringLiteral("nombreCompleto"), true}});
    matrizFletesMae->setSortDescriptors({{QStringLiteral("nombre"), true}});
    // The parts of a document are its own: removing one deletes it.
    const auto parte = [this](const char* nombre, const char* relacion) {
        ArrayController* matriz = nuevoControlador(QLatin1String(nombre));
        // The content follows a path through the document selection, for example
        // "selection.operacion_det_rel", so choosing another document changes lines, taxes and
        // payments without any code here. matrizOpEnc therefore has to be made before the parts.
        matriz->bindContentSet(matrizOpEnc, QStringLiteral("selection.") + QLatin1String(relacion), true);
        return matriz;
    };
    matrizOpDet = parte("Operacion_det", "operacion_det_rel");
    matrizImpuestos = parte("Impuestos", "impuestos_rel");
    matrizPagos = parte("Pagos", "pagos_rel");
    // Taken from the program instead of being made by nuevoControlador like the ones above.
    matrizConfiguracion = programa().matrizConfiguracion();
}

// The toolbar: the two tabs and the title.
void KRMVentasVCtr::crearBarra() {
    barraTool = nuevaBarra(QStringLiteral("VentasToolbar"), Qt::ToolButtonTextUnderIcon);
    // This goes through mostrarListarFactura and not straight to the tab, so the check on an
    // unfinished document and the new date range apply to the toolbar as well.
    listaVentasTI = barraTool->addAction(tr("Sales List"), this, [this] { mostrarListarFactura(); });
    listaVentasTI->setObjectName(QStringLiteral("listaVentasTI"));
    facturaTI = barraTool->addAction(tr("Invoice"), this, [this] { mostrarFactura(); });
    facturaTI->setObjectName(QStringLiteral("facturaTI"));
    barraTool->addSeparator();
    imprimirTI = barraTool->addAction(QIcon::fromTheme(QStringLiteral("document-print")), tr("Print"), this,
                                      [this] { imprimir(); });
    imprimirTI->setObjectName(QStringLiteral("imprimirTI"));
    auto* relleno = new QWidget;
    // An empty widget that takes the free width and so pushes the title to the far end of the
    // toolbar.
    relleno->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    barraTool->addWidget(relleno);
    tituloToolbarLb = new QLabel(tr("Sales"));
    tituloToolbarLb->setObjectName(QStringLiteral("tituloToolbarLb"));
    tituloToolbarLb->setStyleSheet(
        QStringLiteral("font-weight: bold; font-size: 14pt; padding-right: 12px;"));
    barraTool->addWidget(tituloToolbarLb);
}

// What the view file connects: the outlets, the tables, the controls bound to the selected
// document, line, tax line and payment, and the actions.
void KRMVentasVCtr::connectForm() {
    ventasTableView = ui.ventasTableView;
    opDetTableView = ui.opDetTableView;
    impuestosTableView = ui.impuestosTableView;
    pagosTableView = ui.pagosTableView;
    panel = ui.panel;
    impuestosTxt = ui.impuestosTxt;
    fechaDesde = ui.fechaDesde;
    fechaHasta = ui.fechaHasta;
    selectorObraBtn = ui.selectorObraBtn;
    // Without a tab bar the user changes tabs only through the section's actions. A click on a
    // bare tab would leave an unfinished document without the check in mostrarListarFactura.
    panel->tabBar()->hide();

    // The model has to be set before the next connection: setModel gives the view a new selection
    // model, and a connection made to an earlier one would never fire.
    ventasTableView->setModel(new Listado(this, ventasTableView));
    connect(ventasTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { seguirSeleccionListado(); });
    // Clicks on the titles are handled by ordenarListado, which sorts the controller; the view's
    // own sorting is not switched on.
    ventasTableView->horizontalHeader()->setSectionsClickable(true);
    connect(ventasTableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int columna) { ordenarListado(columna); });
    const auto moneda = formatoMoneda();
    kit::bind::table(
        opDetTableView, matrizOpDet,
        {columna(tr("Artwork"), QStringLiteral("obra_rel.nombre")),
         columna(tr("Code"), QStringLiteral("obra_rel.codigoSetter")),
         columna(tr("Quantity"), QStringLiteral("cantidadSetter"), con(formatoNumero(2)), true, aLaDerecha),
         columna(tr("Price"), QStringLiteral("precioSetter"), con(moneda), true, aLaDerecha),
         columna(tr("Discount"), QStringLiteral("descuentoSetter"), con(moneda), true, aLaDerecha),
         columna(tr("Amount"), QStringLiteral("importe"), con(moneda), false, aLaDerecha)});
    kit::bind::table(
        impuestosTableView, matrizImpuestos,
        {columna(tr("Tax"), QStringLiteral("tipo_impuesto_rel.nombre")),
         columna(tr("Rate"), QStringLiteral("tasa"), con(formatoPorcentaje()), true, aLaDerecha),
         columna(tr("Fixed amount"), QStringLiteral("importeFijo"), con(moneda), true, aLaDerecha),
         columna(tr("Amount"), QStringLiteral("importe"), con(moneda), false, aLaDerecha)});
    kit::bind::table(pagosTableView, matrizPagos,
                     {columna(tr("Date"), QStringLiteral("fecha")),
                      columna(tr("Type"), QStringLiteral("tipo_pago_rel.nombre")),
                      columna(tr("Amount"), QStringLiteral("importe"), con(moneda), true, aLaDerecha)});
    // Each column as wide as what it shows; the names take the rest.
    const std::pair<QTableView*, QList<int>> nombres[] = {
        {ventasTableView, {2}},
        {opDetTableView, {0}},
        {impuestosTableView, {0}},
        {pagosTableView, {1}},
    };
    // The numbers given to the fitter are the columns with names: buyer, artwork, tax and payment
    // type. Without word wrap a long name stays on one line.
    for (const auto& [tabla, columnas] : nombres) {
        new kit::ui::ColumnFitter(tabla, columnas);
        tabla->verticalHeader()->hide();
        tabla->setWordWrap(false);
    }
    // A double click in the list opens the document, so it must not start editing a cell.
    ventasTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Comes after the outlets are set, since it connects through panel, ventasTableView and the
    // two date pickers.
    conectarControles();

    // The chart follows the documents the list arranges, over the pickers' range.
    graficoVentas = ui.graficoVentas;
    // The chart gets its controller and both pickers before awakeFromNib is called on it.
    graficoVentas->matrizOpEnc = matrizOpEnc;
    graficoVentas->desdeDP = ui.fechaDesde;
    graficoVentas->hastaDP = ui.fechaHasta;
    graficoVentas->awakeFromNib();
}

// Ties the controls to the four controllers and the buttons to the section's methods. Each picker
// takes two bindings: content fills it from a master controller, selectedObject ties the choice to
// the selected record. Where a choice brings other values along, as buyer, artwork and tax type
// do, an action connected further down copies them.
void KRMVentasVCtr::conectarControles() {
    using namespace kit::bind;
    ArrayController* enc = matrizOpEnc;
    const auto moneda = formatoMoneda();
    const auto porcentaje = formatoPorcentaje();

    // The document.
    value(ui.numeroTF, enc, QStringLiteral("selection.numero_comprobante"), con(formatoNumero(0)));
    value(ui.fechaDE, enc, QStringLiteral("selection.fecha"));
    value(ui.vencimientoDE, enc, QStringLiteral("selection.vencimiento"));
    content(ui.compradorCB, matrizContactosMae, QStringLiteral("nombreCompleto"), sinNada(tr("No buyer")));
    selectedObject(ui.compradorCB, enc, QStringLiteral("selection.destino_rel"));
    content(ui.fleteCB, matrizFletesMae, QStringLiteral("nombre"), sinNada(tr("No carrier")));
    selectedObject(ui.fleteCB, enc, QStringLiteral("selection.fletes_rel"));
    value(ui.fleteGuiaTF, enc, QStringLiteral("selection.flete_guia"));
    value(ui.fleteCostoTF, enc, QStringLiteral("selection.flete_costo"), con(moneda));
    value(ui.otrosCargosTextoTF, enc, QStringLiteral("selection.otros_cargos_texto"));
    value(ui.otrosCargosTF, enc, QStringLiteral("selection.otros_cargos"), con(moneda));
    value(ui.descuentoPorcentajeTF, enc, QStringLiteral("selection.descuentoPorcentaje"), con(porcentaje));
    value(ui.descuentoAutomaticoCB, enc, QStringLiteral("selection.descuentoAutomatico"));
    value(ui.descuentoTF, enc, QStringLiteral("selection.descuento"), con(moneda));
    value(ui.notasTE, enc, QStringLiteral("selection.notas"));

    // The totals, read only.
    const std::pair<QWidget*, const char*> totales[] = {
        {ui.netoLb, "selection.neto"},          {ui.descuentoTotalLb, "selection.descuento"},
        {ui.subTotalLb, "selection.sub_total"}, {ui.impuestosTxt, "selection.total_impuestos"},
        {ui.totalLb, "selection.total"},        {ui.pagosLb, "selection.total_pagos"},
        {ui.saldoLb, "selection.saldo"},
    };
    // The binding is chosen by the widget's real class, label or line edit; a widget of another
    // class added to the array would be passed over in silence.
    for (const auto& [control, clave] : totales) {
        Options opciones = con(moneda);
        // The totals are only displayed, so a missing selection should not change whether they are
        // enabled; with the placeholder emptied too, they are simply blank when no document is
        // chosen.
        opciones.conditionallySetsEnabled = false;
        opciones.noSelectionPlaceholder.clear();
        if (auto* etiqueta = qobject_cast<QLabel*>(control))
            value(etiqueta, enc, QLatin1String(clave), opciones);
        else if (auto* campo = qobject_cast<QLineEdit*>(control))
            value(campo, enc, QLatin1String(clave), opciones);
    }

    // The selected line.
    ArrayController* det = matrizOpDet;
    content(ui.obraCB, matrizObrasMae, QStringLiteral("nombre"), sinNada(tr("No artwork")));
    // Bound to obraSetter, while elegirObra and the table read the same choice from obra_rel.
    selectedObject(ui.obraCB, det, QStringLiteral("selection.obraSetter"));
    value(ui.cantidadTF, det, QStringLiteral("selection.cantidadSetter"), con(formatoNumero(2)));
    value(ui.precioTF, det, QStringLiteral("selection.precioSetter"), con(moneda));
    value(ui.descuentoLineaTF, det, QStringLiteral("selection.descuentoSetter"), con(moneda));
    value(ui.notasLineaTF, det, QStringLiteral("selection.notas"));

    // The selected tax line.
    ArrayController* imp = matrizImpuestos;
    content(ui.tipoImpuestoCB, matrizTipoImpuesto, QStringLiteral("nombre"), sinNada(tr("No tax type")));
    selectedObject(ui.tipoImpuestoCB, imp, QStringLiteral("selection.tipo_impuesto_rel"));
    value(ui.tasaTF, imp, QStringLiteral("selection.tasa"), con(porcentaje));
    value(ui.importeFijoTF, imp, QStringLiteral("selection.importeFijo"), con(moneda));

    // The selected payment.
    ArrayController* pag = matrizPagos;
    value(ui.fechaPagoDE, pag, QStringLiteral("selection.fecha"));
    content(ui.tipoPagoCB, matrizTipoPagosMae, QStringLiteral("nombre"), sinNada(tr("No type")));
    selectedObject(ui.tipoPagoCB, pag, QStringLiteral("selection.tipo_pago_rel"));
    value(ui.importePagoTF, pag, QStringLiteral("selection.importe"), con(moneda));
    value(ui.notasPagoTF, pag, QStringLiteral("selection.notas"));

    // What needs a document, a line, a tax line or a payment.
    for (QWidget* control :
         {static_cast<QWidget*>(ui.borrarFacturaBtn), static_cast<QWidget*>(ui.agregarOpDetBtn),
          static_cast<QWidget*>(ui.selectorObraBtn), static_cast<QWidget*>(ui.agregarImpuestoBtn),
          static_cast<QWidget*>(ui.agregarPagoBtn), static_cast<QWidget*>(ui.pagarBtn)})
        enabled(control, enc, QStringLiteral("selection"));
    // The delete buttons for parts follow their own controller's canRemove and not the document
    // selection: a document without payments can take a new one but has none to delete.
    enabled(ui.borrarOpDetBtn, det, QStringLiteral("canRemove"));
    enabled(ui.borrarImpuestoBtn, imp, QStringLiteral("canRemove"));
    enabled(ui.borrarPagoBtn, pag, QStringLiteral("canRemove"));

    // Actions. A control's own binding writes first, then its action runs.
    const auto boton = [this](QAbstractButton* b, auto accion) {
        connect(b, &QAbstractButton::clicked, this, accion);
    };
    boton(ui.agregarFacturaBtn, [this] { agregarFactura(); });
    boton(ui.agregarFacturaListaBtn, [this] { agregarFactura(); });
    boton(ui.borrarFacturaBtn, [this] { borrarFactura(); });
    boton(ui.listarFacturasBtn, [this] { mostrarListarFactura(); });
    boton(ui.filtrarVentasBtn, [this] { filtrarVentas(); });
    boton(ui.abrirFacturaBtn, [this] {
        // Opens the first of the selected rows; with none selected the button does nothing.
        const QModelIndexList filas = ventasTableView->selectionModel()->selectedRows();
        if (!filas.isEmpty()) abrirFila(filas.first().row());
    });
    // The button is passed along because the selector opens beside the control that asked for it.
    boton(ui.agregarOpDetBtn, [this] { agregarOpDet(ui.agregarOpDetBtn); });
    boton(ui.borrarOpDetBtn, [this] { quitar(matrizOpDet, tr("Delete Line")); });
    boton(ui.selectorObraBtn, [this] { abrirObraSelector(selectorObraBtn); });
    boton(ui.agregarImpuestoBtn, [this] { agregarParte(matrizImpuestos); });
    boton(ui.borrarImpuestoBtn, [this] { quitar(matrizImpuestos, tr("Delete Tax")); });
    boton(ui.agregarPagoBtn, [this] { agregarParte(matrizPagos); });
    boton(ui.borrarPagoBtn, [this] { quitar(matrizPagos, tr("Delete Payment")); });
    boton(ui.pagarBtn, [this] { pagar(); });
    // QComboBox sends activated only when the user chooses, not when code sets the index. Showing
    // another document therefore doesn't overwrite its discount, prices or rates with those of the
    // buyer, artwork or tax type.
    connect(ui.compradorCB, &QComboBox::activated, this, [this] { elegirComprador(); });
    connect(ui.obraCB, &QComboBox::activated, this, [this] { elegirObra(); });
    connect(ui.tipoImpuestoCB, &QComboBox::activated, this, [this] { elegirImpuesto(); });
    connect(ui.numeroTF, &QLineEdit::editingFinished, this, [this] { validarNumeroFactura(ui.numeroTF); });
    // The amounts of the document that the sub-total and so the taxes depend on.
    for (QLineEdit* campo : {ui.fleteCostoTF, ui.otrosCargosTF, ui.descuentoPorcentajeTF, ui.descuentoTF})
        connect(campo, &QLineEdit::editingFinished, this, [this] { recalcular(); });
    // The clicked signal, unlike toggled, is not sent when the binding sets the box while another
    // document is shown.
    connect(ui.descuentoAutomaticoCB, &QCheckBox::clicked, this, [this] { recalcular(); });
    // The list follows its pickers as the user changes them; they reach every stored date.
    for (QDateTimeEdit* fecha : {fechaDesde.data(), fechaHasta.data()}) {
        kit::bind::setUpDateEdit(fecha);
        // dateChanged also fires when code sets a date, which is why ponerDesdeHastaListado
        // silences both pickers first.
        connect(fecha, &QDateTimeEdit::dateChanged, this, [this] { filtrarVentas(); });
    }
    connect(ventasTableView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& indice) {
        // The row is stored first because dobleClickEnVentaListado takes no argument and reads it
        // from filaCliqueada_.
        filaCliqueada_ = indice.row();
        dobleClickEnVentaListado();
    });
    // Changes made by mostrarPestana arrive here too, so icons and title follow the tab whoever
    // switched it.
    connect(panel, &QTabWidget::currentChanged, this,
            [this](int indice) { tabView(panel, panel->widget(indice)); });
}

void KRMVentasVCtr::viewDidLoad() {
    // The tax types are fetched at once because agregarFactura goes through them to find the ones
    // a new document starts with.
    matrizTipoImpuesto->fetchWithRequest(nullptr, false, nullptr);
    observar();

    // Highest number first; the indicator on column 0 is set to match, since the header doesn't
    // know the controller's order.
    matrizOpEnc->setSortDescriptors({{QStringLiteral("numero_comprobante"), false}});
    ventasTableView->horizontalHeader()->setSortIndicatorShown(true);
    ventasTableView->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    matrizOpDet->setSortDescriptors({{QStringLiteral("importe"), true}});
    matrizImpuestos->setSortDescriptors({{QStringLiteral("tipo_impuesto_rel.nombre"), true}});
    matrizPagos->setSortDescriptors({{QStringLiteral("fecha"), true}});

    mostrarFactura();
    // Called by hand because currentChanged is sent only for a real change: if the panel already
    // stands on the invoice page, mostrarFactura changes nothing and icons and title would stay
    // unset.
    tabView(panel, panel->currentWidget());
}

void KRMVentasVCtr::observar() {
    using kit::controllers::observe;
    // Lines are followed through the selected one, tax lines and payments through all arranged
    // ones.
    observe(matrizOpDet, QStringLiteral("selection.importe"), this, [this] { cambioSeleccionImporte(); });
    // A payment's amount edited in place counts as much as one added or removed.
    observe(matrizPagos, QStringLiteral("arrangedObjects.importe"), this, [this] { cambioArrangedPagos(); });
    observe(matrizImpuestos, QStringLiteral("arrangedObjects.importe"), this,
            [this] { cambioArrangedImpuesto(); });
    // The rate and the fixed amount of a tax line, edited in its table, change its amount.
    for (const char* clave : {"arrangedObjects.tasa", "arrangedObjects.importeFijo"})
        observe(matrizImpuestos, QLatin1String(clave), this, [this] { recalcular(); });
    observe(matrizOpEnc, QStringLiteral("arrangedObjects"), this, [this] { cambioArrangedVenta(); });
    // The controller's half of the selection link; the list's half is the selectionChanged
    // connection in connectForm.
    observe(matrizOpEnc, QStringLiteral("selectionIndexes"), this, [this] { mostrarSeleccionListado(); });
    observe(matrizOpDet, QStringLiteral("arrangedObjects"), this, [this] { cambioArrangedOpDet(); });
}

// The observed path runs through the selection, so choosing another line can lead here as well as
// editing an amount.
void KRMVentasVCtr::cambioSeleccionImporte() {
    recalcular();
}

void KRMVentasVCtr::cambioArrangedPagos() {
    recargar(pagosTableView);
    recalcular();
}

void KRMVentasVCtr::cambioArrangedImpuesto() {
    recargar(impuestosTableView);
    recalcular();
}

// Repaints only. A changed line amount reaches recalcular through cambioSeleccionImporte, and
// quitar recalculates by itself after a removal.
void KRMVentasVCtr::cambioArrangedOpDet() {
    recargar(opDetTableView);
}

void KRMVentasVCtr::cambioArrangedVenta() {
    recargar(ventasTableView);
}

// The tables' models follow their controllers row by row; what is left is to repaint.
void KRMVentasVCtr::recargar(QTableView* tabla) {
    if (!tabla) return;
    // Only the document list has this model. The other three tables fail the cast and are just
    // repainted.
    if (auto* listado = dynamic_cast<Listado*>(tabla->model())) {
        // While the flag is set, whatever the reset does to the list's selection is not passed on
        // to the controller, so the chosen document stays chosen. The flag has to be off again
        // before mostrarSeleccionListado, which returns at once while it is set.
        mostrandoSeleccion_ = true;
        listado->recargar();
        mostrandoSeleccion_ = false;
        mostrarSeleccionListado();
    }
    tabla->viewport()->update();
}

// The list's selection is the documents' selection, both ways.
void KRMVentasVCtr::seguirSeleccionListado() {
    if (mostrandoSeleccion_ || !matrizOpEnc) return;
    QList<int> filas;
    for (const QModelIndex& indice : ventasTableView->selectionModel()->selectedRows())
        filas.append(indice.row());
    // The selected rows need not come in row order, and lists are equal only in the same order.
    // Rows clicked as 5 and then 2 become {2, 5} before the comparison with the controller's
    // indexes.
    std::sort(filas.begin(), filas.end());
    // Nothing to pass on when both sides already agree, so the controller isn't made to announce a
    // selection it has.
    if (filas == matrizOpEnc->selectionIndexes()) return;
    // Setting the indexes wakes the observer of selectionIndexes; the flag makes
    // mostrarSeleccionListado ignore that echo.
    mostrandoSeleccion_ = true;
    matrizOpEnc->setSelectionIndexes(filas);
    mostrandoSeleccion_ = false;
}

// Copies the controller's selection to the list, the opposite direction of seguirSeleccionListado.
// It does nothing while either of the two is at work.
void KRMVentasVCtr::mostrarSeleccionListado() {
    if (mostrandoSeleccion_ || !ventasTableView || !matrizOpEnc) return;
    QAbstractItemModel* modelo = ventasTableView->model();
    // Each row is selected from its first to its last column, because selectedRows, which the
    // other direction reads, reports only rows selected in full.
    QItemSelection filas;
    for (int fila : matrizOpEnc->selectionIndexes())
        filas.select(modelo->index(fila, 0), modelo->index(fila, modelo->columnCount() - 1));
    mostrandoSeleccion_ = true;
    ventasTableView->selectionModel()->select(filas, QItemSelectionModel::ClearAndSelect);
    // The current cell is moved to the first selected row so that the keyboard goes on from there;
    // NoUpdate leaves the selection just made as it is.
    if (!filas.isEmpty())
        ventasTableView->selectionModel()->setCurrentIndex(filas.first().topLeft(),
                                                           QItemSelectionModel::NoUpdate);
    mostrandoSeleccion_ = false;
}

// A click on a column's title sorts by it; a second click turns the order round.
void KRMVentasVCtr::ordenarListado(int columna) {
    if (!matrizOpEnc || columna < 0 || columna >= int(std::size(Listado::claves))) return;
    const QString clave = QLatin1String(Listado::claves[columna]);
    const QList<kit::data::SortDescriptor> actuales = matrizOpEnc->sortDescriptors();
    // Descending is chosen only if this column is already the sole key and ascending. The list
    // starts by number, descending, so a first click on that title gives ascending and the next
    // one descending again; a click on the total from there starts ascending.
    const bool ascendente =
        !(actuales.size() == 1 && actuales.first().keyPath == clave && actuales.first().ascending);
    // Replaces the whole order, so a former key doesn't remain as a second one.
    matrizOpEnc->setSortDescriptors({{clave, ascendente}});
    ventasTableView->horizontalHeader()->setSortIndicator(columna, ascendente ? Qt::AscendingOrder
                                                                              : Qt::DescendingOrder);
}

// The document that the section's edits act on: the first of the selected ones, or null with no
// selection or no controller. Callers have to check for null.
KRMOperacionEncMO* KRMVentasVCtr::facturaElegida() const {
    if (!matrizOpEnc) return nullptr;
    const ObjectList elegidas = matrizOpEnc->selectedObjects();
    return elegidas.isEmpty() ? nullptr : dynamic_cast<KRMOperacionEncMO*>(elegidas.first());
}

// Does nothing without a chosen document, so observers and actions can call it freely. The tax
// lines are passed as the controller arranges them now, which includes one just added.
void KRMVentasVCtr::recalcular() {
    KRMOperacionEncMO* factura = facturaElegida();
    if (!factura) return;
    KRMFactura::recalcular(*factura, matrizImpuestos ? matrizImpuestos->arrangedObjects() : ObjectList());
}

// -- Tabs and the toolbar

void KRMVentasVCtr::tabView(QTabWidget*, QWidget* tabViewItem) {
    const QString identificador = identificadorDe(tabViewItem);
    // A page without an identifier leaves icons and title as they were.
    if (identificador.isEmpty()) return;
    const auto imagen = [](const char* nombre) {
        return QIcon(QPixmap::fromImage(KRMBundle::imagenNombrada(QLatin1String(nombre))));
    };
    // The image ending in _luz marks the tab being shown, the plain one the other tab.
    if (facturaTI) facturaTI->setIcon(imagen(identificador == kFactura ? "factura_luz" : "factura"));
    if (listaVentasTI)
        listaVentasTI->setIcon(imagen(identificador == kListado ? "lista_ventas_luz" : "lista_ventas"));
    if (tituloToolbarLb)
        tituloToolbarLb->setText(identificador == kFactura   ? tr("Invoice")
                                 : identificador == kListado ? tr("Sales List")
                                                             : tr("Sales"));
}

// Looks the page up by identifier, so the order of the pages in the form doesn't matter.
void KRMVentasVCtr::mostrarPestana(const QString& identificador) {
    if (!panel) return;
    for (int i = 0; i < panel->count(); ++i)
        if (identificadorDe(panel->widget(i)) == identificador) panel->setCurrentIndex(i);
}

int KRMVentasVCtr::numberOfRowsInTableView(const QTableView* tableView) const {
    const ArrayController* matriz = matrizDe(tableView);
    return matriz ? int(matriz->arrangedObjects().size()) : 0;
}

// The column is ignored: the answer is the whole record, and Listado reads the cell from it.
QVariant KRMVentasVCtr::tableView(const QTableView* tableView, int, int row) const {
    const ArrayController* matriz = matrizDe(tableView);
    if (!matriz) return QStringLiteral("No deberia pasar");
    const ObjectList arreglados = matriz->arrangedObjects();
    // The view may still ask for a row that has just been filtered out or removed; the answer is
    // then an empty value.
    if (row < 0 || row >= arreglados.size()) return {};
    return objeto(arreglados.at(row));
}

// Tells the tables apart by pointer alone. A table added to the section gets no rows from it until
// it is named here.
ArrayController* KRMVentasVCtr::matrizDe(const QTableView* tabla) const {
    if (!tabla) return nullptr;
    if (tabla == ventasTableView) return matrizOpEnc;
    if (tabla == opDetTableView) return matrizOpDet;
    if (tabla == impuestosTableView) return matrizImpuestos;
    if (tabla == pagosTableView) return matrizPagos;
    return nullptr;
}

// -- The list and the showing of documents

void KRMVentasVCtr::mostrarFactura() {
    mostrarPestana(kFactura);
    // With the date filter gone, a document outside the list's range is arranged too and can be
    // shown in the editor.
    if (matrizOpEnc) matrizOpEnc->setFilterPredicate({});
}

void KRMVentasVCtr::mostrarImprimirFactura() {}

// Refreshes the documents, sets the pickers to the full range, filters once and only then changes
// the tab, so the list appears already filled.
void KRMVentasVCtr::mostrarListarFactura() {
    if (!matrizOpEnc) return;
    matrizOpEnc->fetchWithRequest(nullptr, false, nullptr);
    KRMOperacionEncMO* factura = facturaElegida();
    // A chosen document that isn't verified keeps the user where they are: neither range nor tab
    // changes.
    if (factura && !factura->verificada()) return;
    // The range is taken over every document, which is what the cleared filter would arrange; the
    // list is filtered once, to that range.
    ponerDesdeHastaListado();
    // Needed as a call of its own, because the pickers were just set with their signals blocked.
    filtrarVentas();
    mostrarPestana(kListado);
}

// Sets the pickers to the first and last day found among the documents. Documents dated day 3 at
// 15:00 and day 9 at 10:00 give day 3, 00:00:00 to day 9, 23:59:59.
void KRMVentasVCtr::ponerDesdeHastaListado() {
    if (!matrizOpEnc || !fechaDesde || !fechaHasta) return;
    QDateTime primera, ultima;
    const ObjectList documentos =
        matrizOpEnc->filterPredicate().isNull() ? matrizOpEnc->arrangedObjects() : matrizOpEnc->content();
    for (Object* documento : documentos) {
        const QVariant fecha = documento->value(QStringLiteral("fecha"));
        // A document without a date has no say in the range.
        if (fecha.typeId() != QMetaType::QDateTime) continue;
        const QDateTime cuando = fecha.toDateTime();
        if (!primera.isValid() || cuando < primera) primera = cuando;
        if (!ultima.isValid() || cuando > ultima) ultima = cuando;
    }
    const QDateTime ahora = QDateTime::currentDateTime();
    // With no dated document at all, both ends become now, and the range is the whole of today.
    if (!primera.isValid()) primera = ahora;
    if (!ultima.isValid()) ultima = ahora;
    // Turned to local time before the day is taken, since one moment can fall on different days in
    // two time zones and the pickers show local days.
    const QDateTime desde = primera.toLocalTime().date().startOfDay();
    // 23:59:59 of the last day.
    const QDateTime hasta = ultima.toLocalTime().date().addDays(1).startOfDay().addSecs(-1);
    if (!hasta.isValid()) return;
    // Unblocked, setting the first picker would filter at once with the new start and the old end,
    // and the second would filter again.
    const QSignalBlocker calladoDesde(fechaDesde);
    const QSignalBlocker calladoHasta(fechaHasta);
    fechaDesde->setDateTime(desde);
    fechaHasta->setDateTime(hasta);
}

void KRMVentasVCtr::filtrarVentas() {
    if (!matrizOpEnc || !fechaDesde || !fechaHasta) return;
    // The pickers show days: the range runs from the start of the first to 23:59:59 of the last.
    const QDateTime desde = fechaDesde->date().startOfDay();
    // Found by stepping back one second from the start of the next day, not by adding a fixed
    // number of seconds, so it also holds on days made shorter or longer by a clock change.
    const QDateTime hasta = fechaHasta->date().addDays(1).startOfDay().addSecs(-1);
    matrizOpEnc->filtrarPorFechas(desde, hasta);
}

void KRMVentasVCtr::imprimir() {
    if (!matrizOpEnc) return;
    // The title carries the range the rows were arranged by, which the pickers may no longer show.
    const auto [desde, hasta] = matrizOpEnc->rangoAplicado();
    // The identifier of the shown tab goes along, so the print can tell the invoice page from the
    // list.
    KRMImpresionVentas::imprimir(identificadorDe(panel ? panel->currentWidget() : nullptr), matrizOpEnc,
                                 desde, hasta, isViewLoaded() ? view()->window() : nullptr);
}

// Shows the given documents in the editor, or the list when there are none. The filter goes first,
// because a document it hides is not arranged and could not be selected.
void KRMVentasVCtr::mostarFacturaDetermianda(const QList<KRMOperacionEncMO*>& facturas) {
    if (!matrizOpEnc) return;
    matrizOpEnc->setFilterPredicate({});
    // Lets records just inserted, deleted or brought back by an undo reach the controller before
    // they are selected.
    if (kit::data::Context* contexto = matrizOpEnc->managedObjectContext()) contexto->processPendingChanges();
    matrizOpEnc->setSelectedObjects(comoObjetos(facturas));
    if (!facturas.isEmpty())
        mostrarFactura();
    else
        mostrarListarFactura();
}

// The index counts in the arrangement as it stands at the call: the document is selected before
// mostrarFactura clears the filter, which may move it to another row.
void KRMVentasVCtr::mostrarFacturaConIndice(int indice) {
    if (!matrizOpEnc) return;
    if (kit::data::Context* contexto = matrizOpEnc->managedObjectContext()) contexto->processPendingChanges();
    matrizOpEnc->setSelectionIndex(indice);
    mostrarFactura();
}

// Selects documents as part of an undo step. Each run registers a step that calls it again, so the
// right document is shown when going back and when going forward.
void KRMVentasVCtr::undearElegirFactura(const QList<KRMOperacionEncMO*>& facturas) {
    kit::data::Context* contexto = contextoDeSeccion();
    if (kit::undo::UndoManager* deshacer = contexto ? contexto->undoManager() : nullptr) {
        // The documents are the context's; a step outliving one of them shows the rest.
        QList<QPointer<KRMOperacionEncMO>> guardadas;
        for (KRMOperacionEncMO* factura : facturas)
            guardadas.append(factura);
        deshacer->registerUndo(this, [this, guardadas] {
            QList<KRMOperacionEncMO*> vivas;
            for (const QPointer<KRMOperacionEncMO>& factura : guardadas)
                if (factura) vivas.append(factura.data());
            // If none of the documents is left, the list passed on is empty and
            // mostarFacturaDetermianda turns to the sales list.
            undearElegirFactura(vivas);
        });
    }
    mostarFacturaDetermianda(facturas);
}

// Rows of the list and indexes of the controller are the same numbers, since the list shows the
// arranged documents in their order. Only the tab changes here; unlike mostrarFactura it keeps the
// date filter.
void KRMVentasVCtr::abrirFila(int fila) {
    if (!matrizOpEnc) return;
    matrizOpEnc->setSelectionIndex(fila);
    mostrarPestana(kFactura);
}

void KRMVentasVCtr::abrirEditorFactura(QWidget* remitente) {
    if (!ventasTableView) return;
    int fila = -1;
    if (remitente && ventasTableView->viewport()->isAncestorOf(remitente)) {
        // rowAt expects viewport coordinates, so the centre of the sender is mapped there first. A
        // point below the last row gives -1, the same value as a sender outside the table.
        const QPoint centro = remitente->mapTo(ventasTableView->viewport(), remitente->rect().center());
        fila = ventasTableView->rowAt(centro.y());
    }
    abrirFila(fila);
}

void KRMVentasVCtr::dobleClickEnVentaListado() {
    abrirFila(filaCliqueada_);
}

// -- Editing

void KRMVentasVCtr::agregarFactura() {
    kit::data::Context* contexto = contextoDeSeccion();
    if (!contexto || !matrizOpEnc) return;
    matrizOpEnc->fetchWithRequest(nullptr, false, nullptr);
    KRMOperacionEncMO* actual = facturaElegida();
    // A document without a buyer is finished first.
    if (actual && !actual->verificada()) return;

    Object* factura = contexto->insertNewObject(QStringLiteral("Operacion_enc"));
    // Over every document of the store, not only those the list shows: a number is never given twice.
    factura->setValue(QStringLiteral("numero_comprobante"),
                      KRMFactura::siguienteNumero(matrizOpEnc->content()));
    // What follows works on the selection: recalcular, the tax controller and the undo step all
    // take the document that is selected after this.
    matrizOpEnc->addObject(factura);

    for (Object* tipo : matrizTipoImpuesto->arrangedObjects()) {
        // Only tax types marked as default give a new document a tax line.
        if (!esVerdadero(tipo->value(QStringLiteral("default")))) continue;
        Object* impuesto = contexto->insertNewObject(QStringLiteral("Impuestos"));
        impuesto->setToOne(QStringLiteral("tipo_impuesto_rel"), tipo);
        // Rate and fixed amount are copied to the line, so a later change of the type leaves this
        // document as it was. The key is importe_fijo on the type but importeFijo on the line.
        impuesto->setValue(QStringLiteral("importeFijo"), tipo->value(QStringLiteral("importe_fijo")));
        impuesto->setValue(QStringLiteral("tasa"), tipo->value(QStringLiteral("tasa")));
        impuesto->setToOne(QStringLiteral("operacion_enc_rel"), factura);
        matrizImpuestos->addObject(impuesto);
    }

    // Once, after the last tax line, so that the totals take in all of them.
    recalcular();
    mostrarFactura();

    kit::undo::UndoManager* deshacer = contexto->undoManager();
    const QList<KRMOperacionEncMO*> elegidas = comoFacturas(matrizOpEnc->selectedObjects());
    if (deshacer && !elegidas.isEmpty()) {
        deshacer->registerUndo(this, [this, elegidas] { undearElegirFactura(elegidas); });
    }
    if (deshacer) deshacer->setActionName(tr("New Invoice"));
}

// Deletes the selected documents and returns to the list, with an undo step that selects them
// again.
void KRMVentasVCtr::borrarFactura() {
    if (!matrizOpEnc) return;
    kit::data::Context* contexto = contextoDeSeccion();
    kit::undo::UndoManager* deshacer = contexto ? contexto->undoManager() : nullptr;
    // Read before the removal, as the selection afterwards no longer holds these documents.
    const QList<KRMOperacionEncMO*> elegidas = comoFacturas(matrizOpEnc->selectedObjects());
    // With nothing to delete the name would go to the step before.
    if (elegidas.isEmpty()) return;
    if (deshacer) {
        // Registered before the removal. Steps are undone in reverse, so the documents are first
        // brought back and then selected.
        deshacer->registerUndo(this, [this, elegidas] { undearElegirFactura(elegidas); });
        deshacer->setActionName(tr("Delete Invoice"));
    }
    // The document's lines, tax lines and payments go with it.
    secciones::quitarSeleccion(matrizOpEnc, this);
    mostrarListarFactura();
}

void KRMVentasVCtr::validarNumeroFactura(QObject* remitente) {
    KRMOperacionEncMO* factura = facturaElegida();
    if (!factura) return;
    // Stays 0 when the sender holds no readable number, for instance a field with only letters;
    // KRMFactura::validarNumeroFactura is called all the same and decides.
    qint64 elegido = 0;
    if (auto* campo = qobject_cast<QLineEdit*>(remitente)) {
        QVariant leido;
        if (formatoNumero(0)->getObjectValue(&leido, campo->text(), nullptr) && kit::isNumber(leido))
            elegido = qint64(kit::doubleValue(leido));
    } else if (remitente && kit::isNumber(remitente->property("value"))) {
        // Any other control can take part by having a numeric property named "value".
        elegido = qint64(kit::doubleValue(remitente->property("value")));
    }
    // Against every document, listed or not.
    KRMFactura::validarNumeroFactura(*factura, elegido, matrizOpEnc->content());
}

bool KRMVentasVCtr::hayUnaFactura() const {
    // A part joins the one selected document; with none, or several, it would belong to none.
    return matrizOpEnc && matrizOpEnc->selectedObjects().size() == 1;
}

// Adds one line with quantity 1 to the single chosen document and opens the artwork selector for
// it. It does nothing if no document or several are chosen, or if a line is already being added.
void KRMVentasVCtr::agregarOpDet(QWidget* remitente) {
    kit::data::Context* contexto = matrizOpDet ? matrizOpDet->managedObjectContext() : nullptr;
    if (!contexto || !hayUnaFactura() || agregandoLinea_) return;
    // Stays set until the selector has been asked for, because abrirObraSelector calls back here
    // when it finds no selected line; without the flag the two could go on adding lines.
    agregandoLinea_ = true;
    Object* linea = contexto->insertNewObject(QStringLiteral("Operacion_det"));
    linea->setValue(QStringLiteral("cantidadSetter"), qint64(1));
    matrizOpDet->addObject(linea);
    if (kit::undo::UndoManager* deshacer = contexto->undoManager()) deshacer->setActionName(tr("Add Line"));
    // Beside the control that asked, so that a second click on it adds a line, not an artwork.
    abrirObraSelector(remitente ? remitente : selectorObraBtn.data());
    agregandoLinea_ = false;
}

// Opens the selector for the selected line. With none selected it goes through agregarOpDet, which
// adds a line and calls this method again; that second call finds the new line selected and opens
// the popover.
void KRMVentasVCtr::abrirObraSelector(QWidget* remitente) {
    if (!matrizOpDet) return;
    if (matrizOpDet->selectedObjects().isEmpty()) {
        // One line per user action: a line that did not become the selected one opens nothing.
        if (!agregandoLinea_) agregarOpDet(remitente);
        return;
    }
    // The popover and the delegate are kept by the section and used again at each opening; the
    // choice comes back in obraHaSidoElegidaEnSelector.
    KRMObraSelectorVCtr::mostrarEnPopover(programa(), *obraSelectorPopover, delegadoSelector_, remitente,
                                          Qt::TopEdge);
}

void KRMVentasVCtr::obraHaSidoElegidaEnSelector(KRMObraMO* obra) {
    const ObjectList lineas = matrizOpDet ? matrizOpDet->selectedObjects() : ObjectList();
    // Without a line or an artwork nothing is written, but the popover is closed all the same.
    if (!lineas.isEmpty() && obra) {
        Object* linea = lineas.first();
        linea->setValue(QStringLiteral("obraSetter"), objeto(obra));
        // The price is copied to the line at the moment of choosing, where it can then be edited
        // apart from the artwork's.
        linea->setValue(QStringLiteral("precioSetter"), obra->value(QStringLiteral("precio")));
    }
    obraSelectorPopover->performClose();
}

void KRMVentasVCtr::elegirObra() {
    const ObjectList lineas = matrizOpDet ? matrizOpDet->selectedObjects() : ObjectList();
    KRMOperacionEncMO* factura = facturaElegida();
    if (lineas.isEmpty() || !factura) return;
    Object* linea = lineas.first();
    // The picker's binding has already written the choice, so the artwork is read from the line
    // and not from the picker. It is null if "No artwork" was chosen, and the price is then
    // emptied.
    Object* obra = linea->toOne(QStringLiteral("obra_rel"));
    linea->setValue(QStringLiteral("precio"), obra ? obra->value(QStringLiteral("precio")) : QVariant());

    // The buyer decides the discount: for one marked as galeria it is the artwork's
    // descuentoDealer, for any other, or with no buyer, 0. It is written to the document, not to
    // the line, and replaces what stood there.
    Object* comprador = factura->toOne(QStringLiteral("destino_rel"));
    if (comprador && esVerdadero(comprador->value(QStringLiteral("galeria"))))
        factura->setValue(QStringLiteral("descuento"),
                          obra ? obra->value(QStringLiteral("descuentoDealer")) : QVariant());
    else
        factura->setValue(QStringLiteral("descuento"), 0.0);
    // The taxes and totals follow the discount just written.
    recalcular();
}

// Copies rate and fixed amount from the type just chosen to the selected tax line, as
// agregarFactura does for the default types. With no type chosen both are emptied, so nothing of
// the former type remains.
void KRMVentasVCtr::elegirImpuesto() {
    const ObjectList impuestos = matrizImpuestos ? matrizImpuestos->selectedObjects() : ObjectList();
    if (impuestos.isEmpty()) return;
    Object* impuesto = impuestos.first();
    Object* tipo = impuesto->toOne(QStringLiteral("tipo_impuesto_rel"));
    impuesto->setValue(QStringLiteral("tasa"), tipo ? tipo->value(QStringLiteral("tasa")) : QVariant());
    impuesto->setValue(QStringLiteral("importeFijo"),
                       tipo ? tipo->value(QStringLiteral("importe_fijo")) : QVariant());
    recalcular();
}

void KRMVentasVCtr::elegirComprador() {
    KRMOperacionEncMO* factura = facturaElegida();
    if (!factura) return;
    Object* comprador = factura->toOne(QStringLiteral("destino_rel"));
    // The buyer's own discount becomes the document's percentage, replacing one typed by hand;
    // with no buyer it is emptied.
    factura->setValue(QStringLiteral("descuentoPorcentaje"),
                      comprador ? comprador->value(QStringLiteral("descuento")) : QVariant());
    recalcular();
}

void KRMVentasVCtr::pagar() {
    KRMOperacionEncMO* factura = facturaElegida();
    kit::data::Context* contexto = contextoDeSeccion();
    if (!contexto || !factura) return;
    // The payment is the document's even when several documents are selected.
    Object* pago = KRMFactura::pagar(*factura, *contexto);
    // KRMFactura::pagar may return no payment; the table and the totals are then left alone.
    if (!pago) return;
    matrizPagos->addObject(pago);
    recalcular();
}

// Adds a tax line or a payment; lines go through agregarOpDet, since they also need an artwork.
// There is no call to recalcular because the observers of arrangedObjects.importe make it.
void KRMVentasVCtr::agregarParte(ArrayController* matriz) {
    kit::data::Context* contexto = matriz ? matriz->managedObjectContext() : nullptr;
    if (!contexto || !hayUnaFactura()) return;
    Object* parte = matriz->newObject();
    if (!parte) return;
    matriz->addObject(parte);
    if (kit::undo::UndoManager* deshacer = contexto->undoManager()) {
        const auto* registro = dynamic_cast<KRMRegistroMO*>(parte);
        deshacer->setActionName(tr("Add ") + (registro ? registro->entidad() : QString()));
    }
}

void KRMVentasVCtr::quitar(ArrayController* matriz, const QString& accion) {
    kit::data::Context* contexto = matriz ? matriz->managedObjectContext() : nullptr;
    // With nothing selected it returns before the undo name is touched, which would otherwise land
    // on the step before.
    if (!contexto || matriz->selectedObjects().isEmpty()) return;
    // A removal that did not take place leaves the undo name and the totals as they are.
    if (!secciones::quitarSeleccion(matriz, this)) return;
    if (kit::undo::UndoManager* deshacer = contexto->undoManager()) deshacer->setActionName(accion);
    recalcular();
}
