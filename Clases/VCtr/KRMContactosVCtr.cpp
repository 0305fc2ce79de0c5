#include "VCtr/KRMContactosVCtr.h"

#include "VCtr/KRMContratosVCtr.h"
#include "VCtr/KRMVentasVCtr.h"
#include "VCtr/Secciones.h"
#include "format/KRMFormatoMoneda.h"
#include "format/KRMFormatoPorcentaje.h"
#include "images/KRMCargador.h"
#include "people/KRMAgenda.h"
#include "reports/KRMEditorialContacto.h"
#include "reports/KRMEditorialCurriculum.h"
#include "reports/KRMImpresionCatalogo.h"
#include "reports/QOREditorialVista.h"
#include "shell/KRMBundle.h"
#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMDelegado.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMOperacionDetMO.h"
#include "store/KRMOperacionEncMO.h"
#include "store/KRMRepresentacionMO.h"

#include "kit/bind/Bind.h"
#include "kit/bind/ButtonDelegate.h"
#include "kit/bind/Tables.h"
#include "kit/contacts/AddressBook.h"
#include "kit/contacts/ContactPicker.h"
#include "kit/controllers/Observation.h"
#include "kit/core/Diagnostic.h"
#include "kit/data/Context.h"
#include "kit/data/Predicate.h"
#include "kit/text/Formatters.h"
#include "kit/text/RtfWriter.h"
#include "kit/ui/OpenPanelOptions.h"
#include "kit/ui/Panels.h"
#include "kit/ui/SavePanelOptions.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

namespace {

using kit::controllers::ArrayController;

// These texts are compared with the "identifier" property of the panel's pages, so they must match
// what the form sets there.
const QString kGeneral = QStringLiteral("general");
const QString kSoyYo = QStringLiteral("soyyo");
const QString kBiografia = QStringLiteral("biografia");
const QString kVentas = QStringLiteral("ventas");

// Null covers three cases: no controller, nothing selected, and a first selected record that is
// not a contact.
KRMContactoMO* primerContacto(const ArrayController* matriz) {
    const kit::data::ObjectList elegidos = matriz ? matriz->selectedObjects() : kit::data::ObjectList();
    return elegidos.isEmpty() ? nullptr : dynamic_cast<KRMContactoMO*>(elegidos.first());
}

kit::bind::Options enMoneda() {
    kit::bind::Options opciones;
    opciones.formatter = std::make_shared<KRMFormatoMoneda>();
    return opciones;
}

// The header section of the open buttons sorts nothing: its clicks stop there.
class SinOrden : public QObject {
public:
    // The header is the parent, so the filter is freed with it. It is installed on the viewport
    // because that is the widget that receives the mouse events of a scrolling view.
    SinOrden(QHeaderView* cabecera, int seccion)
        : QObject(cabecera)
        , cabecera_(cabecera)
        , seccion_(seccion) {
        cabecera->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* evento) override {
        // Returning false lets the event go on to the header. Moves and all other events pass, so
        // only presses, releases and double clicks are looked at further.
        const auto tipo = evento->type();
        if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseButtonRelease &&
            tipo != QEvent::MouseButtonDblClick)
            return false;
        // The cast is valid because the test above leaves only types that Qt delivers as
        // QMouseEvent.
        const auto* raton = static_cast<QMouseEvent*>(evento);
        // True swallows the event. The comparison uses the logical index, so it still finds the
        // same column after columns have been moved or the table scrolled sideways.
        return cabecera_->logicalIndexAt(raton->position().toPoint()) == seccion_;
    }

private:
    QHeaderView* cabecera_;
    int seccion_;
};

// A control character, or a character that no text field should hold (U+2028 and U+2029 break
// lines; U+FEFF is invisible).
bool esDeControl(QChar c) {
    // U+2028 and U+2029 are separators in Unicode, outside the two categories tested first, so
    // they have to be named. U+FEFF is a format character and is caught by category.
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
           c == QChar(0x2028) || c == QChar(0x2029);
}

// The arranged record at that row, when every arranged record is a T.
template <class T> T* registroDeFila(const ArrayController* matriz, int fila) {
    // The whole list is checked first, which is what makes the static_cast at the end valid. A
    // single record of another type gives null for any row.
    if (!matriz) return nullptr;
    const kit::data::ObjectList arreglados = matriz->arrangedObjects();
    for (kit::data::Object* registro : arreglados)
        if (!dynamic_cast<T*>(registro)) return nullptr;
    // The -1 that filaDe gives for "no row" falls out here as null, so callers need just one test.
    return fila >= 0 && fila < arreglados.size() ? static_cast<T*>(arreglados.at(fila)) : nullptr;
}

} // namespace

// The contact list's model: the section answers its rows and records; a reload is one reset,
// so a search over thousands of contacts makes and drops nothing per row.
class KRMContactosVCtr::FuenteContactos : public QAbstractTableModel {
public:
    // The table is the model's parent, so the model goes with it.
    FuenteContactos(KRMContactosVCtr* seccion, QTableView* tabla)
        : QAbstractTableModel(tabla)
        , seccion_(seccion)
        , tabla_(tabla) {}

    // The list is flat: a valid parent index would ask for the children of a row, and rows have
    // none.
    int rowCount(const QModelIndex& padre) const override {
        return padre.isValid() ? 0 : seccion_->numberOfRowsInTableView(tabla_);
    }
    int columnCount(const QModelIndex& padre) const override { return padre.isValid() ? 0 : 1; }
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override {
        if (seccion == 0 && orientacion == Qt::Horizontal && rol == Qt::DisplayRole) return tr("Name");
        return {};
    }
    QVariant data(const QModelIndex& indice, int rol) const override {
        // Nothing is cached: the record is asked for each time a cell is drawn, so a plain repaint
        // is enough to show an edited name.
        if (rol != Qt::DisplayRole) return {};
        auto* contacto =
            dynamic_cast<KRMContactoMO*>(kit::data::objectFrom(seccion_->tableView(tabla_, 0, indice.row())));
        return contacto ? contacto->nombreCompleto() : QVariant();
    }
    void recargar() {
        // The rows live in the controller and have already changed; this pair tells the view to
        // ask for them again. A reset also empties the view's selection, which is why
        // KRMContactosVCtr::recargar puts it back afterwards.
        beginResetModel();
        endResetModel();
    }

private:
    // Without Q_OBJECT the inherited tr would look the texts up under the base class; this one
    // uses the section's translation context.
    static QString tr(const char* texto) { return QCoreApplication::translate("KRMContactosVCtr", texto); }

    KRMContactosVCtr* seccion_;
    QTableView* tabla_;
};

KRMContactosVCtr::KRMContactosVCtr(KRMDelegado& programa, const QString&, QObject* parent)
    : KRMSeccionConForm(programa, parent) {}

// What the view file connects: the outlets, the tables, the bindings of the detail controls and
// the actions.
void KRMContactosVCtr::connectForm() {
    panel = ui.panel;
    contactosTV = ui.contactosTV;
    contratosTV = ui.contratosTV;
    comprasEncTV = ui.comprasEncTV;
    comprasDetTV = ui.comprasDetTV;
    ventasDetTV = ui.ventasDetTV;
    cargadorLogo = ui.cargadorLogo;
    cargadorcontacto = ui.cargadorcontacto;
    copiarAAgendaBtn = ui.copiarAAgendaBtn;
    copiarDeAgendaBtn = ui.copiarDeAgendaBtn;
    vistaAccesoriaAgenda = ui.vistaAccesoriaAgenda;
    vistaScrollerContactos = ui.contactosTV;
    contactosSF = ui.contactosSF;
    generalBtn = ui.generalBtn;
    contratosBtn = ui.contratosBtn;
    comprasBtn = ui.comprasBtn;
    ventasBtn = ui.ventasBtn;
    balanceBtn = ui.balanceBtn;
    agregarBtn = ui.agregarBtn;
    yoBtn = ui.yoBtn;
    artistasBtn = ui.artistasBtn;
    todosBtn = ui.todosBtn;
    panel->tabBar()->hide();

    agenda = programa().agenda();
    if (!agenda) {
        agendaPropia_ = std::make_unique<KRMAgenda>();
        agenda = agendaPropia_.get();
    }

    enlazarTablas();
    enlazarDetalles();

    // The form's root: the view is handed out once this returns.
    QWidget* raiz = contactosTV->window();
    menuAgregar = new QMenu(raiz);
    menuAgregar->setObjectName(QStringLiteral("menuAgregar"));
    menuAgregar->addAction(ui.nuevoContactoAct);
    menuAgregar->addAction(ui.abrirAgendaAct);
    menuAgregar->addAction(ui.abrirArchivoVCardAct);
    connect(ui.nuevoContactoAct, &QAction::triggered, this, &KRMContactosVCtr::agregarContacto);
    connect(ui.abrirAgendaAct, &QAction::triggered, this, &KRMContactosVCtr::abrirAgenda);
    connect(ui.abrirArchivoVCardAct, &QAction::triggered, this, &KRMContactosVCtr::abrirArchivoVCard);
    connect(agregarBtn, &QAbstractButton::clicked, this, &KRMContactosVCtr::abrirMenuAgregarContacto);
    connect(copiarDeAgendaBtn, &QAbstractButton::clicked, this, &KRMContactosVCtr::abrirAgenda);
    // The address book is read only here.
    copiarAAgendaBtn->hide();

    connect(todosBtn, &QAbstractButton::clicked, this, &KRMContactosVCtr::ponerFiltroTodos);
    connect(artistasBtn, &QAbstractButton::clicked, this, &KRMContactosVCtr::ponerFiltroSoloArtistas);
    connect(yoBtn, &QAbstractButton::clicked, this, &KRMContactosVCtr::ponerFiltroSoloYo);
    connect(contactosSF, &QLineEdit::textChanged, this, &KRMContactosVCtr::filtrarConSearch);
    connect(contactosTV, &QTableView::clicked, this, &KRMContactosVCtr::seleccionarContacto);
    connect(ui.mandarEmailBtn, &QAbstractButton::clicked, this, &KRMContactosVCtr::mandarEmail);
    connect(ui.irAWebPageBtn, &QAbstractButton::clicked, this, &KRMContactosVCtr::irAWebPage);

    const std::pair<QAbstractButton*, void (KRMContactosVCtr::*)()> pestanas[] = {
        {ui.generalBtn, &KRMContactosVCtr::mostrarGeneral},
        {ui.soyYoBtn, &KRMContactosVCtr::mostrarSoyYo},
        {ui.biografiaBtn, &KRMContactosVCtr::mostrarBiografia},
        {ui.obrasBtn, &KRMContactosVCtr::mostrarObras},
        {ui.muestrasBtn, &KRMContactosVCtr::mostrarMuestras},
        {ui.premiosBtn, &KRMContactosVCtr::mostrarPremios},
        {ui.contratosBtn, &KRMContactosVCtr::mostrarRepresentaciones},
        {ui.comprasBtn, &KRMContactosVCtr::mostrarCompras},
        {ui.ventasBtn, &KRMContactosVCtr::mostrarVentas},
        {ui.balanceBtn, &KRMContactosVCtr::mostrarBalance},
        {ui.agendaBtn, &KRMContactosVCtr::mostrarAgenda},
    };
    for (const auto& [boton, accion] : pestanas)
        connect(boton, &QAbstractButton::clicked, this, accion);
    connect(panel, &QTabWidget::currentChanged, this,
            [this](int indice) { tabView(panel, panel->widget(indice)); });
}

void KRMContactosVCtr::crearControladores() {
    matrizContactos = nuevoControlador<KRMContrladorMatrizConFotos>("Contactos");
    matrizContactos->setSelectsInsertedObjects(true);
    matrizDisciplinasMae = nuevoControlador("Disciplina");
    matrizConfiguracion = nuevoControlador<KRMContrladorMatrizConFotos>("Configuracion");

    // The selected contact's own records.
    const auto delContacto = [this](auto*& matriz, const char* entidad, const char* clave) {
        matriz = nuevoControlador<std::remove_pointer_t<std::remove_reference_t<decltype(matriz)>>>(
            QLatin1String(entidad), {}, false);
        matriz->bindContentSet(matrizContactos, QStringLiteral("selection.") + QLatin1String(clave));
    };
    delContacto(matrizObras, "Obras", "autoria_rel");
    delContacto(matrizContratos, "Contratos", "contratos_rel");
    delContacto(matrizComprasEnc, "Operacion_enc", "operacion_enc_destino_rel");
    delContacto(matrizPrensa, "Prensa", "prensa_rel");
    delContacto(matrizConcursos, "Premios", "premios");
    delContacto(matrizMuestrasEnc, "Muestras_enc", "muestras");

    // Lines filtered by the selected contact (actualizarFiltrosDetalles), filtered before they are
    // fetched: the store's lines are many, the contact's few.
    const auto lineas = [this](const char* entidad) {
        auto* matriz = new ArrayController(this);
        matriz->setAvoidsEmptySelection(false);
        matriz->setEntityName(QLatin1String(entidad));
        return matriz;
    };
    matrizComprasDet = lineas("Operacion_det");
    matrizVentasDet = lineas("Operacion_det");
    matrizMuestrasDet = lineas("Muestras_det_obras");
    actualizarFiltrosDetalles();
    for (ArrayController* matriz : {matrizComprasDet, matrizVentasDet, matrizMuestrasDet})
        matriz->setManagedObjectContext(contextoDeSeccion());
}

void KRMContactosVCtr::enlazarTablas() {
    contactosTV->setModel(new FuenteContactos(this, contactosTV));
    connect(contactosTV->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KRMContactosVCtr::seguirSeleccionLista);
    kit::bind::table(ui.obrasTV, matrizObras,
                     {columna(tr("Artwork"), QStringLiteral("nombre")),
                      columna(tr("Code"), QStringLiteral("codigoSetter")),
                      columna(tr("Technique"), QStringLiteral("tecnica")),
                      columna(tr("Price"), QStringLiteral("precio"), enMoneda(), false, aLaDerecha)});
    kit::bind::table(ui.muestrasTV, matrizMuestrasEnc,
                     {columna(tr("Date"), QStringLiteral("fecha"), conFecha()),
                      columna(tr("Exhibition"), QStringLiteral("nombre")),
                      columna(tr("Place"), QStringLiteral("lugar")),
                      columna(tr("Kind"), QStringLiteral("tipo"))});
    kit::bind::table(ui.muestrasDetTV, matrizMuestrasDet,
                     {columna(tr("Date"), QStringLiteral("muestra_enc_rel.fecha"), conFecha()),
                      columna(tr("Exhibition"), QStringLiteral("muestra_enc_rel.nombre")),
                      columna(tr("Artwork"), QStringLiteral("obra_rel.nombre"))});
    kit::bind::table(ui.concursosTV, matrizConcursos,
                     {columna(tr("Date"), QStringLiteral("fecha"), conFecha()),
                      columna(tr("Contest"), QStringLiteral("nombre")),
                      columna(tr("Place"), QStringLiteral("lugar")),
                      columna(tr("Prize"), QStringLiteral("premio")),
                      columna(tr("Artwork"), QStringLiteral("obra_rel.nombre"))});
    kit::bind::table(contratosTV, matrizContratos,
                     {columna(tr("Title"), QStringLiteral("titulo")),
                      columna(tr("Signed"), QStringLiteral("fecha_firma"), conFecha()),
                      columna(tr("Expires"), QStringLiteral("fecha_vencimiento"), conFecha()),
                      columna(QString(), QString())});
    kit::bind::table(comprasEncTV, matrizComprasEnc,
                     {columna(tr("Number"), QStringLiteral("numero_comprobante")),
                      columna(tr("Date"), QStringLiteral("fecha"), conFecha()),
                      columna(tr("Total"), QStringLiteral("total"), enMoneda(), false, aLaDerecha),
                      columna(tr("Balance"), QStringLiteral("saldo"), enMoneda(), false, aLaDerecha),
                      columna(QString(), QString())});
    kit::bind::table(comprasDetTV, matrizComprasDet,
                     {columna(tr("Date"), QStringLiteral("operacion_enc_rel.fecha"), conFecha()),
                      columna(tr("Artwork"), QStringLiteral("obra_rel.nombre")),
                      columna(tr("Copies"), QStringLiteral("cantidad")),
                      columna(tr("Amount"), QStringLiteral("importe"), enMoneda(), false, aLaDerecha),
                      columna(QString(), QString())});
    kit::bind::table(ventasDetTV, matrizVentasDet,
                     {columna(tr("Date"), QStringLiteral("operacion_enc_rel.fecha"), conFecha()),
                      columna(tr("Artwork"), QStringLiteral("obra_rel.nombre")),
                      columna(tr("Buyer"), QStringLiteral("operacion_enc_rel.destino_rel.nombreCompleto")),
                      columna(tr("Copies"), QStringLiteral("cantidad")),
                      columna(tr("Amount"), QStringLiteral("importe"), enMoneda(), false, aLaDerecha),
                      columna(QString(), QString())});
    kit::bind::table(ui.prensaTV, matrizPrensa,
                     {columna(tr("Date"), QStringLiteral("fecha"), conFecha()),
                      columna(tr("Medium"), QStringLiteral("medio")),
                      columna(tr("Title"), QStringLiteral("nombre")),
                      columna(tr("Author"), QStringLiteral("autor"))});
    for (QTableView* tabla : contactosTV->window()->findChildren<QTableView*>())
        tabla->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The last column of these four holds each row's open button.
    ponerBotonesAbrir(contratosTV, &KRMContactosVCtr::abrirEditorContrato, tr("Open the contract"));
    ponerBotonesAbrir(comprasEncTV, &KRMContactosVCtr::abrirEditorFacturaParaOpEnc, tr("Open the invoice"));
    ponerBotonesAbrir(comprasDetTV, &KRMContactosVCtr::abrirEditorFacturaParaComprasDet,
                      tr("Open the invoice of this purchase"));
    ponerBotonesAbrir(ventasDetTV, &KRMContactosVCtr::abrirEditorFacturaParaVentasDet,
                      tr("Open the invoice of this sale"));
}

void KRMContactosVCtr::ponerBotonesAbrir(QTableView* tabla, void (KRMContactosVCtr::*accion)(int),
                                         const QString& ayuda) {
    const int columnaBotones = tabla->model()->columnCount() - 1;
    new SinOrden(tabla->horizontalHeader(), columnaBotones);
    // Painted, not a widget per row: the lines of a long history cost only the rows in view.
    auto* botones = new kit::bind::ButtonDelegate(tr("Open"), ayuda, tabla);
    botones->setObjectName(QStringLiteral("abrirBtn"));
    tabla->setItemDelegateForColumn(columnaBotones, botones);
    tabla->setMouseTracking(true);
    connect(botones, &kit::bind::ButtonDelegate::clicked, this,
            [this, accion](const QModelIndex& indice) { (this->*accion)(indice.row()); });
}

// Every attribute of the contact a person enters, bound to the list's selection.
void KRMContactosVCtr::enlazarDetalles() {
    ArrayController* matriz = matrizContactos;
    const auto seleccion = [](const char* clave) {
        return QStringLiteral("selection.") + QLatin1String(clave);
    };
    const std::pair<QLineEdit*, const char*> campos[] = {
        {ui.nombreTF, "nombre"},
        {ui.nombreMedioTF, "nombreMedio"},
        {ui.apellidoTF, "apellido"},
        {ui.empresaNombreTF, "empresaNombre"},
        {ui.calleTF, "calle"},
        {ui.ciudadTF, "ciudad"},
        {ui.estadoTF, "estado"},
        {ui.postalTF, "postal"},
        {ui.paisTF, "pais"},
        {ui.telefonoTF, "telefono"},
        {ui.celularTF, "celular"},
        {ui.faxTF, "fax"},
        {ui.emailTF, "email"},
        {ui.webpageTF, "webpage"},
        {ui.nacionalidadTF, "nacionalidad"},
    };
    for (const auto& [campo, clave] : campos)
        kit::bind::value(campo, matriz, seleccion(clave));
    const std::pair<QCheckBox*, const char*> marcas[] = {{ui.esEmpresaBtn, "esEmpresa"},
                                                         {ui.artistaBtn, "artista"},
                                                         {ui.galeriaBtn, "galeria"},
                                                         {ui.coleccionistaBtn, "coleccionista"}};
    for (const auto& [marca, clave] : marcas)
        kit::bind::value(marca, matriz, seleccion(clave));
    const std::pair<QTextEdit*, const char*> textos[] = {
        {ui.biografiaTE, "biografia"}, {ui.descripcionTE, "descripcion"}, {ui.notasTE, "notas"}};
    for (const auto& [texto, clave] : textos)
        kit::bind::value(texto, matriz, seleccion(clave));

    kit::bind::Options ninguna;
    ninguna.nullPlaceholder = tr("None");
    kit::bind::content(ui.disciplinaCB, matrizDisciplinasMae, QStringLiteral("nombre"), ninguna);
    kit::bind::selectedObject(ui.disciplinaCB, matriz, seleccion("disciplinaPrimaria_rel"), ninguna);

    // The buyer discount, a fraction in the store, that a new invoice for the contact takes.
    kit::bind::Options porcentaje;
    porcentaje.formatter = std::make_shared<KRMFormatoPorcentaje>();
    kit::bind::value(ui.descuentoTF, matriz, seleccion("descuento"), porcentaje);

    kit::bind::Options moneda;
    moneda.formatter = std::make_shared<KRMFormatoMoneda>();
    kit::bind::value(ui.saldoLb, matriz, seleccion("saldo"), moneda);
    kit::bind::value(ui.ventasImporteLb, matriz, seleccion("ventasImporte"), moneda);
    kit::bind::value(ui.obrasVendidasLb, matriz, seleccion("obrasVendidas"));
    kit::bind::Options sinTarjeta;
    sinTarjeta.nullPlaceholder = tr("Not imported from the address book");
    kit::bind::value(ui.agendaUniqueIdLb, matriz, seleccion("agendaUniqueId"), sinTarjeta);

    cargadorcontacto->setPrograma(programa());
    cargadorcontacto->setMatrizDeFoto(matrizContactos);
    cargadorcontacto->awakeFromNib();
    cargadorLogo->setPrograma(programa());
    cargadorLogo->setMatrizDeFoto(matrizConfiguracion);
    cargadorLogo->awakeFromNib();
}

void KRMContactosVCtr::crearBarra() {
    QToolBar* barra = nuevaBarra(QStringLiteral("ContactosToolbar"));
    barra->addAction(ui.imprimirAct);
    barra->addAction(ui.imprimirCurriculumAct);
    barra->addAction(ui.exportarCurriculumAct);
    barra->addSeparator();
    barra->addAction(ui.quitarAct);
    barraTool = barra;
    connect(ui.imprimirAct, &QAction::triggered, this, &KRMContactosVCtr::imprimir);
    connect(ui.imprimirCurriculumAct, &QAction::triggered, this, &KRMContactosVCtr::imprimirCurriculum);
    connect(ui.exportarCurriculumAct, &QAction::triggered, this, &KRMContactosVCtr::exportarCurriculum);
    connect(ui.quitarAct, &QAction::triggered, this, &KRMContactosVCtr::quitarContacto);
}

void KRMContactosVCtr::viewDidLoad() {
    kit::Error error;
    if (!matrizContactos->fetchWithRequest(nullptr, false, &error))
        kit::writeDiagnostic(QStringLiteral("Algo fallo"));

    using kit::data::SortDescriptor;
    const auto porFecha = [](bool ascendente) {
        return QList<SortDescriptor>{{QStringLiteral("fecha"), ascendente}};
    };
    matrizContactos->setSortDescriptors({{QStringLiteral("nombreCompleto"), true}});
    matrizMuestrasEnc->setSortDescriptors(porFecha(true));
    matrizComprasEnc->setSortDescriptors(porFecha(false));
    matrizComprasDet->setSortDescriptors({{QStringLiteral("operacion_enc_rel.fecha"), false}});
    matrizVentasDet->setSortDescriptors({{QStringLiteral("operacion_enc_rel.fecha"), false}});
    matrizContratos->setSortDescriptors({{QStringLiteral("fecha_firma"), false}});
    matrizConcursos->setSortDescriptors(porFecha(true));
    matrizPrensa->setSortDescriptors(porFecha(true));
    matrizDisciplinasMae->setSortDescriptors({{QStringLiteral("nombre"), true}});
    // The settings record, whose photo is the studio's logo.
    matrizConfiguracion->fetch();

    using kit::controllers::observe;
    const struct {
        const int* contexto;
        ArrayController* matriz;
        const char* clave;
    } observaciones[] = {
        {&cambioAgendaUniqueIdSeleccion, matrizContactos, "selection.agendaUniqueId"},
        {&cambioContactoArranged, matrizContactos, "arrangedObjects"},
        {&cambioContactoSeleccion, matrizContactos, "selection"},
        {&cambioContratosArranged, matrizContratos, "arrangedObjects"},
        {&cambioComprasEncArranged, matrizComprasEnc, "arrangedObjects"},
        {&cambioComprasDetArranged, matrizComprasDet, "arrangedObjects"},
        {&cambioVentasDetArranged, matrizVentasDet, "arrangedObjects"},
    };
    for (const auto& o : observaciones) {
        const QString clave = QLatin1String(o.clave);
        observe(o.matriz, clave, this, [this, clave, matriz = o.matriz, contexto = o.contexto] {
            observeValueForKeyPath(clave, matriz, contexto);
        });
    }

    // A name edited in the form shows at once in the list.
    observe(matrizContactos, QStringLiteral("selection.nombreCompleto"), this,
            [this] { contactosTV->viewport()->update(); });

    recargar(contactosTV);
    tabView(panel, panel->currentWidget());
    tipoFiltroContactos = TipoFiltroContactos::todos;
    ponerImagenesFiltro();
    // The detail lines follow the selection the list starts with.
    actualizarFiltrosDetalles();
}

void KRMContactosVCtr::observeValueForKeyPath(const QString&, QObject*, const int* context) {
    // Needs no work here, since the label for this identifier has a binding of its own.
    if (context == &cambioAgendaUniqueIdSeleccion) return;
    if (context == &cambioContactoArranged) return recargar(contactosTV);
    // The list's marks, the filtered lines and the panel all depend on who is selected. The panel
    // is adjusted last, as its tab may not suit the new contact.
    if (context == &cambioContactoSeleccion) {
        mostrarSeleccionLista();
        actualizarFiltrosDetalles();
        ajustarPanelSiEsNecesario();
        return;
    }
    if (context == &cambioContratosArranged) return recargar(contratosTV);
    if (context == &cambioComprasEncArranged) return recargar(comprasEncTV);
    if (context == &cambioComprasDetArranged) return recargar(comprasDetTV);
    if (context == &cambioVentasDetArranged) return recargar(ventasDetTV);
}

// The tables' models follow their controllers themselves; what is left is to draw again.
// The list reloads from the controller; the other tables' models follow their controllers
// themselves, and only draw again.
void KRMContactosVCtr::recargar(QTableView* tabla) {
    if (!tabla) return;
    // The type of the model tells the contact list from the other tables, which need no more than
    // a repaint.
    auto* fuente = dynamic_cast<FuenteContactos*>(tabla->model());
    if (!fuente) return tabla->viewport()->update();
    // The reset empties the view's selection. The flag keeps seguirSeleccionLista from taking that
    // for a choice by the user and clearing the controller's selection too.
    mostrandoLista_ = true;
    fuente->recargar();
    mostrandoLista_ = false;
    // Called once the flag is down, because it returns at once while the flag is up.
    mostrarSeleccionLista();
}

// What the user selects in the list is the controller's selection.
void KRMContactosVCtr::seguirSeleccionLista() {
    if (mostrandoLista_ || !contactosTV || !matrizContactos) return;
    QList<int> filas;
    for (const QModelIndex& indice : contactosTV->selectionModel()->selectedRows())
        filas.append(indice.row());
    // selectedRows promises no ascending order. Clicking row 5 and then row 2 may give 5, 2;
    // sorted to 2, 5 it can be compared with the controller's indexes.
    std::sort(filas.begin(), filas.end());
    // When both sides already agree nothing is set, which saves filtering the detail lines again.
    if (filas == matrizContactos->selectionIndexes()) return;
    // Setting the selection makes the controller report it, and that leads to
    // mostrarSeleccionLista. With the flag up that call returns, so the list is not rewritten
    // while the user is still selecting in it.
    mostrandoLista_ = true;
    matrizContactos->setSelectionIndexes(filas);
    mostrandoLista_ = false;
}

// The list shows the controller's selection; the change is the program's, not a choice.
void KRMContactosVCtr::mostrarSeleccionLista() {
    if (mostrandoLista_ || !contactosTV || !matrizContactos) return;
    mostrandoLista_ = true;
    // Row numbers can be used as they are, because row n of the model is the controller's arranged
    // record n. Each index becomes a range of one row.
    QItemSelection filas;
    for (int fila : matrizContactos->selectionIndexes())
        filas.select(contactosTV->model()->index(fila, 0), contactosTV->model()->index(fila, 0));
    // Clearing and selecting in one call also covers an empty selection, which simply clears the
    // list.
    contactosTV->selectionModel()->select(filas, QItemSelectionModel::ClearAndSelect);
    const QList<int> elegidas = matrizContactos->selectionIndexes();
    // With several contacts selected, the first one is brought into view.
    if (!elegidas.isEmpty()) contactosTV->scrollTo(contactosTV->model()->index(elegidas.first(), 0));
    mostrandoLista_ = false;
}

ArrayController* KRMContactosVCtr::matrizDe(const QTableView* tabla) const {
    if (!tabla) return nullptr;
    if (tabla == contactosTV) return matrizContactos;
    if (tabla == contratosTV) return matrizContratos;
    if (tabla == comprasEncTV) return matrizComprasEnc;
    if (tabla == comprasDetTV) return matrizComprasDet;
    if (tabla == ventasDetTV) return matrizVentasDet;
    return nullptr;
}

int KRMContactosVCtr::numberOfRowsInTableView(const QTableView* tableView) const {
    const ArrayController* matriz = matrizDe(tableView);
    return matriz ? int(matriz->arrangedObjects().size()) : 0;
}

QVariant KRMContactosVCtr::tableView(const QTableView* tableView, int, int row) const {
    const ArrayController* matriz = matrizDe(tableView);
    // A table without a controller answers with a text, while a row out of range answers with an
    // empty QVariant, so the two cases can be told apart.
    if (!matriz) return QStringLiteral("nada");
    const kit::data::ObjectList arreglados = matriz->arrangedObjects();
    if (row < 0 || row >= arreglados.size()) return {};
    // Stored as the base pointer type, so that a reader can take it back without knowing the
    // record's class.
    return QVariant::fromValue<kit::data::Object*>(arreglados.at(row));
}

void KRMContactosVCtr::actualizarFiltrosDetalles() {
    if (!matrizComprasDet || !matrizVentasDet || !matrizMuestrasDet) return;
    KRMContactoMO* contacto = nullptr;
    const kit::data::ObjectList elegidos = matrizContactos->selectedObjects();
    // With several contacts selected the lines follow the first. If any selected record is not a
    // contact, the selection counts as none.
    if (!elegidos.isEmpty()) {
        contacto = dynamic_cast<KRMContactoMO*>(elegidos.first());
        for (kit::data::Object* elegido : elegidos)
            if (!dynamic_cast<KRMContactoMO*>(elegido)) contacto = nullptr;
    }
    // The lines are many: filtered again only when the contact they follow changes.
    if (contacto ? contactoFiltrado_ == contacto : filtradoSinContacto_) return;
    // "No contact" is a state of its own, kept in the flag, because a null contactoFiltrado_ alone
    // would not tell it from a filter not yet set. Going from a contact to none and back sets the
    // filters both times; staying on the same contact returns above.
    filtradoSinContacto_ = !contacto;
    contactoFiltrado_ = contacto;
    using kit::data::Predicate;
    if (contacto) {
        const QVariantList c{QVariant::fromValue<kit::data::Object*>(contacto)};
        matrizComprasDet->setFilterPredicate(
            Predicate::parse(QStringLiteral("operacion_enc_rel.destino_rel = %@"), c));
        // Sales and exhibited works are found through the author of the artwork, purchases through
        // the recipient of the operation, so one contact can have lines in all three lists.
        matrizVentasDet->setFilterPredicate(Predicate::parse(QStringLiteral("obra_rel.autor_rel = %@"), c));
        matrizMuestrasDet->setFilterPredicate(Predicate::parse(QStringLiteral("obra_rel.autor_rel = %@"), c));
    } else {
        // Comparing with NULL lists just the lines that lack a recipient or an author. An empty
        // predicate would instead show the lines of all contacts.
        matrizComprasDet->setFilterPredicate(
            Predicate::parse(QStringLiteral("operacion_enc_rel.destino_rel = NULL")));
        matrizVentasDet->setFilterPredicate(Predicate::parse(QStringLiteral("obra_rel.autor_rel = NULL")));
        matrizMuestrasDet->setFilterPredicate(Predicate::parse(QStringLiteral("obra_rel.autor_rel = NULL")));
    }
}

void KRMContactosVCtr::ponerFiltroTodos() {
    ponerFiltro(TipoFiltroContactos::todos);
}
void KRMContactosVCtr::ponerFiltroSoloArtistas() {
    ponerFiltro(TipoFiltroContactos::soloArtistas);
}
void KRMContactosVCtr::ponerFiltroSoloYo() {
    ponerFiltro(TipoFiltroContactos::soloYo);
}

void KRMContactosVCtr::ponerFiltro(TipoFiltroContactos tipo) {
    // Stored first because the next two calls read it. The panel is adjusted last, since a new
    // filter can change which contact is selected.
    tipoFiltroContactos = tipo;
    ponerImagenesFiltro();
    actualizarFiltroContactos();
    ajustarPanelSiEsNecesario();
}

void KRMContactosVCtr::ponerImagenesFiltro() {
    const auto poner = [](QAbstractButton* boton, bool luz, const char* encendida, const char* apagada) {
        if (!boton) return;
        const char* nombre = luz ? encendida : apagada;
        boton->setIcon(icono(QLatin1String(nombre)));
        boton->setProperty("imagen", QString::fromLatin1(nombre));
        boton->setCheckable(true);
        boton->setChecked(luz);
    };
    poner(artistasBtn, tipoFiltroContactos == TipoFiltroContactos::soloArtistas, "ArtistasLuz", "Artistas");
    poner(todosBtn, tipoFiltroContactos == TipoFiltroContactos::todos, "GenteLuz", "Gente");
    poner(yoBtn, tipoFiltroContactos == TipoFiltroContactos::soloYo, "YoLuz", "Yo");
}

void KRMContactosVCtr::actualizarFiltroContactos() {
    if (!matrizContactos) return;
    using kit::data::Predicate;
    // An empty predicate lifts any filter, including one left by a search. The third case keeps
    // the contacts linked to a settings record.
    switch (tipoFiltroContactos) {
    case TipoFiltroContactos::todos:
        matrizContactos->setFilterPredicate(Predicate());
        break;
    case TipoFiltroContactos::soloArtistas:
        matrizContactos->setFilterPredicate(Predicate::parse(QStringLiteral("artista == 1")));
        break;
    case TipoFiltroContactos::soloYo:
        matrizContactos->setFilterPredicate(Predicate::parse(QStringLiteral("yo_configuracion_rel != Null")));
        break;
    }
}

void KRMContactosVCtr::filtrarConSearch() {
    if (!contactosSF || !matrizContactos) return;
    const QString texto = contactosSF->text();
    if (texto.isEmpty()) {
        actualizarFiltroContactos();
        return;
    }
    tipoFiltroContactos = TipoFiltroContactos::todos;
    ponerImagenesFiltro();
    // The text is a bound value in every place: matched literally, never read as a format.
    static const QString formato = [] {
        // Built on the first search and kept. It begins "(pais contains[c] %@) or (email
        // contains[c] %@)" and goes on to the last key; [c] ignores case.
        QStringList partes;
        for (const char* clave : {"pais", "email", "postal", "telefono", "ciudad", "estado", "nombreCompleto",
                                  "fax", "calle", "empresaNombre", "nombreMedio", "webpage", "nacionalidad"})
            partes << QStringLiteral("(%1 contains[c] %@)").arg(QLatin1String(clave));
        return partes.join(QStringLiteral(" or "));
    }();
    QVariantList argumentos;
    // The count must equal the number of keys in the format above, 13, because each placeholder
    // takes one argument. A key added there needs this number raised too.
    for (int i = 0; i < 13; ++i)
        argumentos << texto;
    matrizContactos->setFilterPredicate(kit::data::Predicate::parse(formato, argumentos));
}

void KRMContactosVCtr::mostrarPanel(const QString& identificador) {
    // An identifier that no page has leaves the current tab as it is, and so does a missing panel.
    for (int i = 0; panel && i < panel->count(); ++i)
        if (identificadorDe(panel->widget(i)) == identificador) panel->setCurrentIndex(i);
}

void KRMContactosVCtr::mostrarGeneral() {
    mostrarPanel(kGeneral);
    if (cargadorcontacto) cargadorcontacto->recargarFoto();
}

void KRMContactosVCtr::mostrarSoyYo() {
    // The filter goes first because ponerFiltro adjusts the panel and may send it to the general
    // tab. Choosing the page afterwards makes this tab the one that stays.
    ponerFiltro(TipoFiltroContactos::soloYo);
    mostrarPanel(kSoyYo);
    if (cargadorLogo) cargadorLogo->recargarFoto();
}

void KRMContactosVCtr::mostrarBiografia() {
    mostrarPanel(kBiografia);
}
void KRMContactosVCtr::mostrarObras() {
    mostrarPanel(QStringLiteral("obras"));
}
void KRMContactosVCtr::mostrarMuestras() {
    mostrarPanel(QStringLiteral("muestras"));
}
void KRMContactosVCtr::mostrarPremios() {
    mostrarPanel(QStringLiteral("concursos"));
}
void KRMContactosVCtr::mostrarRepresentaciones() {
    mostrarPanel(QStringLiteral("contratos"));
}
void KRMContactosVCtr::mostrarCompras() {
    mostrarPanel(QStringLiteral("compras"));
}
void KRMContactosVCtr::mostrarVentas() {
    mostrarPanel(kVentas);
}
void KRMContactosVCtr::mostrarBalance() {
    mostrarPanel(QStringLiteral("balance"));
}
void KRMContactosVCtr::mostrarAgenda() {
    mostrarPanel(QStringLiteral("agenda"));
}

void KRMContactosVCtr::seleccionarContacto() {
    // Clicking a contact leaves these two tabs for the general one; on the other tabs the click
    // changes the contact and keeps the tab.
    const QString identificador = identificadorDe(panel ? panel->currentWidget() : nullptr);
    if (identificador == kSoyYo || identificador == kBiografia) mostrarGeneral();
}

void KRMContactosVCtr::ajustarPanelSiEsNecesario() {
    if (!matrizContactos || !panel) return;
    const kit::data::ObjectList elegidos = matrizContactos->selectedObjects();
    auto* contacto = elegidos.isEmpty() ? nullptr : dynamic_cast<KRMContactoMO*>(elegidos.first());
    // Without a contact, or on a page that has no identifier, the general tab is shown.
    if (!contacto) return mostrarGeneral();
    const QString identificador = identificadorDe(panel->currentWidget());
    if (identificador.isEmpty()) return mostrarGeneral();
    // Two tabs have a condition: "soyyo" needs a contact linked to the settings, and "ventas"
    // needs an artist. Going from an artist to a collector while on the sales tab therefore leads
    // to the general tab, whereas the purchases tab would stay.
    if (!contacto->toOne("yo_configuracion_rel") && identificador == kSoyYo) mostrarGeneral();
    if (!esVerdadero(contacto->value(QStringLiteral("artista"))) && identificador == kVentas)
        mostrarGeneral();
}

void KRMContactosVCtr::tabView(QTabWidget* tabView, QWidget* tabViewItem) {
    if (tabView != panel) return;
    const QString identificador = identificadorDe(tabViewItem);
    if (identificador.isEmpty()) return;
    const struct {
        QAbstractButton* boton;
        const char* pestana;
        const char* luz;
        const char* normal;
    } botones[] = {
        {generalBtn, "general", "general_contactos_luz", "general_contactos"},
        {contratosBtn, "contratos", "ContratosLuz", "Contratos"},
        {comprasBtn, "compras", "VentasLuz", "Ventas"},
        {ventasBtn, "ventas", "factura_luz", "factura"},
        {balanceBtn, "balance", "balance_luz", "balance"},
    };
    for (const auto& b : botones) {
        if (!b.boton) continue;
        const char* nombre = identificador == QLatin1String(b.pestana) ? b.luz : b.normal;
        b.boton->setIcon(icono(QLatin1String(nombre)));
        b.boton->setProperty("imagen", QString::fromLatin1(nombre));
    }
    // The tabs without an image show which one is up by their pressed look.
    const std::pair<QAbstractButton*, const char*> otros[] = {
        {ui.soyYoBtn, "soyyo"},       {ui.biografiaBtn, "biografia"}, {ui.obrasBtn, "obras"},
        {ui.muestrasBtn, "muestras"}, {ui.premiosBtn, "concursos"},   {ui.agendaBtn, "agenda"}};
    for (const auto& [boton, pestana] : otros) {
        boton->setCheckable(true);
        boton->setChecked(identificador == QLatin1String(pestana));
    }
}

QWidget* KRMContactosVCtr::ventana() const {
    // view() is not const, hence the cast. Without a loaded view the answer is null and dialogs
    // open without a parent window.
    return isViewLoaded() ? const_cast<KRMContactosVCtr*>(this)->view()->window() : nullptr;
}

kit::contacts::AddressBook* KRMContactosVCtr::contactStore() {
    if (!contactStore_) contactStore_ = std::make_unique<kit::contacts::AddressBook>();
    return contactStore_.get();
}

kit::contacts::ContactPicker* KRMContactosVCtr::contactPicker() {
    if (!contactPicker_) {
        contactPicker_ = new kit::contacts::ContactPicker(*contactStore(), isViewLoaded() ? view() : nullptr);
        // Makes the picker a window of its own although it has the view as parent, so it floats
        // over the form and is still destroyed with it.
        contactPicker_->setWindowFlag(Qt::Window);
        connect(contactPicker_, &kit::contacts::ContactPicker::contactChosen, this,
                [this](const kit::contacts::Contact& contacto) {
                    contactPickerDidSelectContact(contactPicker_, contacto);
                });
    }
    return contactPicker_;
}

void KRMContactosVCtr::abrirMenuAgregarContacto() {
    if (!menuAgregar || !agregarBtn) return;
    // The point (0, height) is the button's lower left corner. popup returns at once, and the
    // chosen action runs through its own connection.
    menuAgregar->popup(agregarBtn->mapToGlobal(QPoint(0, agregarBtn->height())));
}

void KRMContactosVCtr::abrirAgenda() {
    using kit::contacts::AddressBook;
    using kit::contacts::AuthorizationStatus;
    if (AddressBook::authorizationStatus() == AuthorizationStatus::Denied) {
        kit::ui::Alert alerta;
        alerta.messageText = QStringLiteral("Access to the Address Book is not alowed.");
        alerta.informativeText = QStringLiteral("You may change the permissions on the system preferences.");
        alerta.style = kit::ui::Alert::Style::Warning;
        kit::ui::runAlert(alerta, ventana());
        // The request to open a file is dropped with the refusal; left set, it would open the file
        // dialog the next time the picker is shown.
        abrirArchivoAlMostrar_ = false;
        return;
    }
    contactStore_ = std::make_unique<AddressBook>();
    QPointer<kit::contacts::ContactPicker> picker = contactPicker();
    QPointer<QAbstractButton> boton = agregarBtn;
    // The answer about access may come later, when the section, the picker or the button is
    // already gone. The QPointers are then null, and the callback or mostrarSelectorAgenda stops.
    QPointer<KRMContactosVCtr> yo = this;
    contactStore_->requestAccess([yo, picker, boton](bool concedido, const kit::Error&) {
        if (!yo) return;
        if (!concedido) {
            yo->abrirArchivoAlMostrar_ = false;
            return;
        }
        yo->mostrarSelectorAgenda(picker, boton);
    });
}

void KRMContactosVCtr::abrirArchivoVCard() {
    // The flag carries the wish to open a file across the access request, whose answer may come
    // after this method has returned.
    abrirArchivoAlMostrar_ = true;
    abrirAgenda();
}

void KRMContactosVCtr::mostrarSelectorAgenda(kit::contacts::ContactPicker* picker, QAbstractButton* boton) {
    // Read and cleared in one step, before the early return, so one request opens the file dialog
    // at most once.
    const bool abrirArchivo = std::exchange(abrirArchivoAlMostrar_, false);
    if (!picker || !boton) return;
    picker->reload();
    picker->showRelativeTo(QRect(0, 0, 200, 500), boton);
    // Comes last, when the picker has been reloaded and is on screen.
    if (abrirArchivo) picker->openFile();
}

void KRMContactosVCtr::contactPickerDidSelectContact(kit::contacts::ContactPicker*,
                                                     const kit::contacts::Contact& contacto) {
    importarContactoDeAgenda(contacto);
}

void KRMContactosVCtr::importarContactoDeAgenda(const kit::contacts::Contact& contacto) {
    if (agenda) agenda->importarContacto(contacto, matrizContactos);
}

void KRMContactosVCtr::agregarContacto() {
    if (!matrizContactos) return;
    // A new contact is listed whatever the filter and search were.
    if (contactosSF) contactosSF->clear();
    // Comes after the search is cleared, because that clearing applies the filter button still in
    // force. Under "artistas" a new contact, not yet marked as an artist, would be missing from
    // the list.
    ponerFiltro(TipoFiltroContactos::todos);
    matrizContactos->add();
    mostrarGeneral();
    // Done after the general tab is up, so the field is visible when it takes the focus.
    if (ui.nombreTF) ui.nombreTF->setFocus();
}

void KRMContactosVCtr::quitarContacto() {
    if (matrizContactos && matrizContactos->canRemove()) secciones::quitarSeleccion(matrizContactos, this);
}

std::optional<QUrl> KRMContactosVCtr::urlWebPage(const QString& texto) {
    QString direccion = texto.trimmed();
    if (direccion.isEmpty()) return std::nullopt;
    for (const QChar c : direccion)
        if (esDeControl(c)) return std::nullopt;
    // A scheme is letters before a colon; "host:8080" is a host and its port.
    static const QRegularExpression esquema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(/|$))"));
    // In "host:8080" the digits after the colon run to the end, so the pattern finds no scheme and
    // the prefix is added: host "host", port 8080. A text such as "mailto:x" does match, stays as
    // it is, and is refused below.
    if (!esquema.match(direccion).hasMatch()) direccion.prepend(QStringLiteral("http://"));
    // Strict mode makes a malformed text invalid; the default mode would try to repair it and
    // might open something other than what was typed.
    const QUrl url(direccion, QUrl::StrictMode);
    const QString nombreEsquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    // Schemes other than these two are refused, so a contact's web field cannot start a local file
    // or another program's scheme.
    if (nombreEsquema != u"http" && nombreEsquema != u"https") return std::nullopt;
    return url;
}

std::optional<QUrl> KRMContactosVCtr::urlEmail(const QString& direccion) {
    const QString limpia = direccion.trimmed();
    if (limpia.isEmpty()) return std::nullopt;
    for (const QChar c : limpia)
        if (esDeControl(c)) return std::nullopt;
    // The whole text is the path: a "?" or "#" in it is part of the address, percent-encoded.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // In decoded mode the text is taken literally, so "a?b" becomes "a%3Fb" and cannot start a
    // query with further mail fields. Any percent sign in it is encoded as well.
    url.setPath(limpia, QUrl::DecodedMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

void KRMContactosVCtr::irAWebPage() {
    if (!matrizContactos) return;
    // Text still being edited is stored first, so that the page opened is the one the field shows.
    matrizContactos->commitEditing();
    const QVariant valor = matrizContactos->selectionValue(QStringLiteral("webpage"));
    // A missing value, or anything else that is not a text, ends the method quietly.
    if (valor.typeId() != QMetaType::QString) return;
    const std::optional<QUrl> url = urlWebPage(valor.toString());
    if (!url) return;
    kit::ui::openUrlOrExplain(*url, tr("No browser could open the contact's web page."), url->toString(),
                              ventana());
}

void KRMContactosVCtr::mandarEmail() {
    if (!matrizContactos) return;
    const QVariant valor = matrizContactos->selectionValue(QStringLiteral("email"));
    if (valor.typeId() != QMetaType::QString) return;
    const std::optional<QUrl> url = urlEmail(valor.toString());
    if (!url) return;
    // The alert is given the address as it was typed, not the percent-encoded form in the URL.
    kit::ui::openUrlOrExplain(*url, tr("No mail program could start the e-mail."), valor.toString().trimmed(),
                              ventana());
}

void KRMContactosVCtr::abrirEditorContrato(int fila) {
    auto* contrato = registroDeFila<KRMRepresentacionMO>(matrizContratos, fila);
    KRMConsolaWCtr* laConsola = programa().consolaWCtr();
    if (!contrato || !laConsola) return;
    laConsola->mostrarContratos();
    if (KRMContratosVCtr* contratos = laConsola->contratosVCtr(); contratos->matrizContratos)
        contratos->matrizContratos->setSelectedObjects({contrato});
}

void KRMContactosVCtr::abrirEditorFacturaParaOpEnc(int fila) {
    auto* factura = registroDeFila<KRMOperacionEncMO>(matrizComprasEnc, fila);
    KRMConsolaWCtr* laConsola = programa().consolaWCtr();
    if (!factura || !laConsola) return;
    laConsola->mostrarVentas();
    laConsola->ventasVCtr()->mostarFacturaDetermianda({factura});
}

void KRMContactosVCtr::abrirEditorFacturaParaComprasDet(int fila) {
    abrirEditorFacturaParaDetalle(fila, matrizComprasDet);
}

void KRMContactosVCtr::abrirEditorFacturaParaVentasDet(int fila) {
    abrirEditorFacturaParaDetalle(fila, matrizVentasDet);
}

void KRMContactosVCtr::abrirEditorFacturaParaDetalle(int fila, ArrayController* matriz) {
    auto* linea = registroDeFila<KRMOperacionDetMO>(matriz, fila);
    KRMConsolaWCtr* laConsola = programa().consolaWCtr();
    if (!linea || !laConsola) return;
    auto* factura = dynamic_cast<KRMOperacionEncMO*>(linea->toOne(QStringLiteral("operacion_enc_rel")));
    if (!factura) return;
    laConsola->mostrarVentas();
    KRMVentasVCtr* ventas = laConsola->ventasVCtr();
    ventas->mostarFacturaDetermianda({factura});
    if (ventas->matrizOpDet) ventas->matrizOpDet->setSelectedObjects({linea});
}

void KRMContactosVCtr::imprimir() {
    KRMImpresionCatalogo::imprimir(std::make_shared<KRMEditorialContacto>(matrizContactos), ventana());
}

void KRMContactosVCtr::imprimirCurriculum() {
    KRMImpresionCatalogo::imprimir(std::make_shared<KRMEditorialCurriculum>(matrizContactos, matrizPrensa),
                                   ventana());
}

QString KRMContactosVCtr::nombreArchivoCurriculum() const {
    const KRMContactoMO* contacto = primerContacto(matrizContactos);
    const QVariant comun = contacto ? contacto->nombreComun() : QVariant();
    if (!comun.isValid() || comun.isNull()) return QStringLiteral("Curriculum.doc");
    // A name must not lead the file into another folder, nor carry what no file name holds.
    QString nombre = comun.toString();
    for (QChar& c : nombre)
        if (c == u'/' || c == u'\\' || esDeControl(c)) c = u'-';
    return QStringLiteral("Curriculum ") + nombre + QStringLiteral(".doc");
}

void KRMContactosVCtr::exportarCurriculum() {
    // The document holds what is still being typed; a refused entry (its field says why) saves nothing.
    if (matrizContactos && !matrizContactos->commitEditing()) return;
    auto editorial = std::make_shared<KRMEditorialCurriculum>(matrizContactos, matrizPrensa);
    auto vista = std::make_shared<QOREditorialVista>(editorial);
    editorial->componer();

    kit::ui::SavePanelOptions opciones;
    opciones.prompt = tr("Save");
    opciones.suggestedName = nombreArchivoCurriculum();
    opciones.nameFilters = {tr("Word documents (*.doc)")};
    opciones.defaultSuffix = QStringLiteral("doc");
    QPointer<KRMContactosVCtr> yo = this;
    kit::ui::beginSavePanelSheet(opciones, ventana(), [yo, editorial, vista](const QString& ruta) {
        if (ruta.isEmpty() || !yo || !editorial->textStorage()) return;
        yo->grabarCurriculumDoc(kit::text::RtfWriter().write(editorial->textStorage()->text()), ruta);
    });
}

bool KRMContactosVCtr::grabarCurriculumDoc(const QByteArray& datos, const QString& ruta) {
    // QSaveFile writes to a temporary file and replaces the target on commit, so a file already
    // there stays intact until the new one is complete.
    QSaveFile archivo(ruta);
    // Unbuffered, a short write (a full disk) shows in what write answers; buffered, it can pass
    // for a whole one and a cut document be committed.
    bool grabado = archivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // The conditions run in order, so nothing is written if opening failed. Both the count that
    // write returns and the resulting size must equal the data's length.
    const bool entero = grabado && archivo.write(datos) == datos.size() && archivo.size() == datos.size();
    // Three outcomes leave here: a complete file is committed, a short one is dropped, and a file
    // that could not be opened needs neither step.
    if (entero)
        grabado = archivo.commit();
    else if (grabado)
        archivo.cancelWriting();
    if (entero && grabado) return true;
    kit::ui::Alert alerta;
    alerta.messageText = tr("The CV could not be saved.");
    // After a short write, grabado is still true and entero false, which gives the text about the
    // disk. When opening or committing failed, grabado is false and the file's own error text is
    // used.
    const QString motivo =
        grabado && !entero ? tr("the disk is full or the file too large") : archivo.errorString();
    alerta.informativeText = tr("\"%1\" could not be written: %2. Any file there before is unchanged.")
                                 .arg(QDir::toNativeSeparators(ruta), motivo);
    alerta.style = kit::ui::Alert::Style::Critical;
    kit::ui::runAlert(alerta, ventana());
    return false;
}
