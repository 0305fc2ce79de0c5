/*
 * Fills the preferences window and keeps its panes, tables and menus tied to the shared records.
 * connectForm takes the controllers from KRMDelegado first, because the enlazar methods that
 * follow bind the form's controls to them; windowDidLoad then sorts the lists and names the
 * window. Edits go through the bindings, while agregar and quitar change a list and name the step
 * on the shared undo manager. The address-book settings are the exception: they are read from and
 * written to AddressBook directly. Panes are found by the "identifier" property of their tab page,
 * which mostrarPanel and ponerTitulo both compare.
 */
#include "shell/KRMPreferenciasWCtr.h"

#include "format/KRMFormatoMoneda.h"
#include "format/KRMFormatoPorcentaje.h"
#include "shell/KRMDelegado.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/bind/Bind.h"
#include "kit/bind/Tables.h"
#include "kit/contacts/AddressBook.h"
#include "kit/format/NumberFormatter.h"
#include "kit/ui/OpenPanelOptions.h"
#include "kit/ui/Panels.h"
#include "kit/ui/UndoMenuActions.h"
#include "kit/undo/UndoManager.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <memory>

namespace {

using kit::bind::Column;

// Pairs a tab page's identifier with the window title for it. The title is kept untranslated and
// goes through tr only when ponerTitulo uses it.
struct Panel {
    const char* identificador;
    const char* titulo;
};

// In the order the window title is looked for; "personal" is not here: it is named like the window.
const Panel kPaneles[] = {
    {"software", "Software"}, {"unidades", "Units"},   {"disciplinas", "Disciplines"},
    {"impuestos", "Taxes"},   {"fletes", "Courriers"}, {"pagos", "Payment Methods"},
};

Column columna(const QString& titulo, const QString& clave) {
    Column c;
    c.title = titulo;
    c.keyPath = clave;
    return c;
}

// Adds a formatter and right alignment to a plain column, so that figures line up by their last
// digit. The formatter is shared with the column and must not be null if the figures are to be
// formatted.
Column columnaNumerica(const QString& titulo, const QString& clave,
                       std::shared_ptr<const kit::Formatter> formato) {
    Column c = columna(titulo, clave);
    c.options.formatter = std::move(formato);
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// Sets only the upper limit of fraction digits; formatoCuenta passes 0 and adds its own limits to
// the formatter returned.
std::shared_ptr<kit::NumberFormatter> formatoDecimal(int decimales) {
    auto formato = std::make_shared<kit::NumberFormatter>();
    formato->setMaximumFractionDigits(decimales);
    return formato;
}

// A number of copies: whole, and never below none.
std::shared_ptr<kit::NumberFormatter> formatoCuenta() {
    auto formato = formatoDecimal(0);
    formato->setAllowsFloats(false);
    formato->setMinimum(0);
    return formato;
}

// The name of an undo action for a record kind, or none for a kind that has no display name.
QString nombreDeAccion(const char* verbo, kit::data::Object* registro) {
    // The record itself supplies the second half of the name, so the verb must end in a space:
    // "Add " and an entidad of "Flete" give "Add Flete". A null record, or a value that is not a
    // string, gives an empty name, which the callers take as "set no action name".
    const QVariant entidad = registro ? registro->value(QStringLiteral("entidad")) : QVariant();
    return entidad.typeId() == QMetaType::QString ? QString::fromLatin1(verbo) + entidad.toString()
                                                  : QString();
}

} // namespace

KRMPreferenciasWCtr::KRMPreferenciasWCtr() {
    setWindowFrameAutosaveName(QStringLiteral("Preferencias"));
}

KRMPreferenciasWCtr::~KRMPreferenciasWCtr() = default;

// Null when there is no delegate, so agregar and quitar test the result before they name an
// action.
kit::undo::UndoManager* KRMPreferenciasWCtr::windowWillReturnUndoManager() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    return delegado ? delegado->windowWillReturnUndoManager() : nullptr;
}

// The seven mostrar methods differ only in the identifier they pass, which must match the
// "identifier" property of a page in the form; one that matches no page leaves the current pane in
// place.
void KRMPreferenciasWCtr::mostrarSoftware() {
    mostrarPanel(QStringLiteral("software"));
}
void KRMPreferenciasWCtr::mostrarPersonal() {
    mostrarPanel(QStringLiteral("personal"));
}
void KRMPreferenciasWCtr::mostrarUnidades() {
    mostrarPanel(QStringLiteral("unidades"));
}
void KRMPreferenciasWCtr::mostrarDisciplinas() {
    mostrarPanel(QStringLiteral("disciplinas"));
}
void KRMPreferenciasWCtr::mostrarImpuestos() {
    mostrarPanel(QStringLiteral("impuestos"));
}
void KRMPreferenciasWCtr::mostrarFletes() {
    mostrarPanel(QStringLiteral("fletes"));
}
void KRMPreferenciasWCtr::mostrarTipoPagos() {
    mostrarPanel(QStringLiteral("pagos"));
}

void KRMPreferenciasWCtr::mostrarPanel(const QString& identificador) {
    // Called for its effect, not its result: panel stays null until connectForm has run, so the
    // window has to be asked for before the pages can be searched.
    window();
    if (!panel) return;
    for (int i = 0; i < panel->count(); ++i)
        if (panel->widget(i)->property("identifier") == identificador) panel->setCurrentIndex(i);
}

// The arguments are not needed: QTabWidget has already changed its current page when it sends
// currentChanged, and ponerTitulo reads that page.
void KRMPreferenciasWCtr::tabView(QTabWidget*, QWidget*) {
    ponerTitulo();
}

void KRMPreferenciasWCtr::ponerTitulo() {
    QWidget* elegido = panel ? panel->currentWidget() : nullptr;
    if (!elegido) return;
    const QVariant identificador = elegido->property("identifier");
    // A page without a string identifier leaves the title as it was, whereas a string that is not
    // in kPaneles gives "Preferences". So "unidades" gives "Units", and "personal" falls through
    // to the default.
    if (identificador.typeId() != QMetaType::QString) return;
    QString titulo = tr("Preferences");
    for (const Panel& p : kPaneles) {
        if (identificador.toString() == QLatin1String(p.identificador)) {
            titulo = tr(p.titulo);
            break;
        }
    }
    panel->window()->setWindowTitle(titulo);
}

// What the window file connects: the outlets to the shared controllers, the panes' controls to
// the records, the tab view and the menus.
void KRMPreferenciasWCtr::connectForm() {
    // Set before anything else because mostrarPanel and ponerTitulo do nothing while it is null.
    panel = ui.panel;
    // Without a delegate the controllers stay null, and enlazarLista then leaves the list's
    // buttons unconnected.
    if (KRMDelegado* delegado = KRMDelegado::delegado()) {
        matrizConfiguracion = delegado->matrizConfiguracion();
        matrizYo = delegado->matrizYo();
        matrizTipoImpuestosMae = delegado->matrizTipoImpuestosMae();
        matrizFletesMae = delegado->matrizFletesMae();
        matrizTipoPagosMae = delegado->matrizTipoPagoMae();
        matrizDisciplinasMae = delegado->matrizDisciplinasMae();
    }
    connect(ui.panel, &QTabWidget::currentChanged, this,
            [this](int indice) { tabView(ui.panel, ui.panel->widget(indice)); });

    enlazarPersonal();
    enlazarTablas();
    enlazarAgenda();

    // The delegate is looked up at each trigger instead of being captured, so the action does
    // nothing if there is none at that moment.
    connect(ui.actionGuardar, &QAction::triggered, this, [] {
        if (KRMDelegado* delegado = KRMDelegado::delegado()) delegado->saveAction();
    });
    connect(ui.actionCerrar, &QAction::triggered, this, &KRMPreferenciasWCtr::close);
    // The menu actions get a function instead of a manager, so the undo manager is looked up when
    // it is asked for. The object is given this window controller as its parent.
    new kit::ui::UndoMenuActions(
        ui.menuEdicion, ui.actionDeshacer, ui.actionRehacer, [this] { return windowWillReturnUndoManager(); },
        this);
    if (KRMDelegado* delegado = KRMDelegado::delegado()) delegado->completarMenus(ui.barraMenu);
}

void KRMPreferenciasWCtr::enlazarPersonal() {
    kit::bind::value(ui.autoactualizaBtn, matrizConfiguracion, QStringLiteral("selection.autoactualiza"));
    // A null autoactualizaFecha shows as "Never" instead of an empty label.
    kit::bind::Options nunca;
    nunca.nullPlaceholder = tr("Never");
    kit::bind::value(ui.autoactualizaFechaLb, matrizConfiguracion,
                     QStringLiteral("selection.autoactualizaFecha"), nunca);

    // Each field is paired with its attribute in matrizYo; the loop below puts "selection." in
    // front, so "ciudad" is bound as "selection.ciudad".
    const std::pair<QLineEdit*, const char*> campos[] = {
        {ui.nombreTF, "nombre"},     {ui.nombreMedioTF, "nombreMedio"},
        {ui.apellidoTF, "apellido"}, {ui.empresaNombreTF, "empresaNombre"},
        {ui.calleTF, "calle"},       {ui.ciudadTF, "ciudad"},
        {ui.estadoTF, "estado"},     {ui.postalTF, "postal"},
        {ui.paisTF, "pais"},         {ui.telefonoTF, "telefono"},
        {ui.celularTF, "celular"},   {ui.faxTF, "fax"},
        {ui.emailTF, "email"},       {ui.webpageTF, "webpage"},
    };
    for (const auto& [campo, clave] : campos)
        kit::bind::value(campo, matrizYo, QStringLiteral("selection.") + QLatin1String(clave));
    kit::bind::value(ui.esEmpresaBtn, matrizYo, QStringLiteral("selection.esEmpresa"));
    // Until the photo well takes its place: the studio photo as the footers print it.
    kit::bind::value(ui.fotoLb, matrizConfiguracion, QStringLiteral("selection.fotoMiniaturaNS"));

    kit::bind::value(ui.medidaGrupo, matrizConfiguracion, QStringLiteral("selection.unidad_medida"));
    kit::bind::value(ui.pesoGrupo, matrizConfiguracion, QStringLiteral("selection.unidad_peso"));
}

// The address book's settings: the user's consent, asked at the first read and changed here, and
// the folder of vCard files.
void KRMPreferenciasWCtr::enlazarAgenda() {
    using kit::contacts::AddressBook;
    using kit::contacts::AuthorizationStatus;
    // Shows the stored state in the controls. Any status other than Authorized leaves the box
    // unchecked. The signals are blocked because setChecked would otherwise fire toggled, whose
    // handler would write Denied over a status that had merely been read.
    const auto mostrar = [this] {
        const QSignalBlocker callado(ui.agendaPermisoBtn);
        ui.agendaPermisoBtn->setChecked(AddressBook::authorizationStatus() ==
                                        AuthorizationStatus::Authorized);
        ui.agendaCarpetaTF->setText(QDir::toNativeSeparators(AddressBook::folder()));
    };
    mostrar();
    // A click by the user stores one of two answers, Authorized or Denied; no other status can be
    // set from here.
    connect(ui.agendaPermisoBtn, &QCheckBox::toggled, this, [](bool permitido) {
        AddressBook::setAuthorizationStatus(permitido ? AuthorizationStatus::Authorized
                                                      : AuthorizationStatus::Denied);
    });
    // mostrar is captured by copy, because the local variable is gone by the time the button is
    // clicked.
    connect(ui.agendaCarpetaBtn, &QPushButton::clicked, this, [this, mostrar] {
        kit::ui::OpenPanelOptions opciones;
        opciones.title = tr("Choose the Folder of vCard Files");
        opciones.directory = AddressBook::folder();
        opciones.canChooseDirectories = true;
        const QStringList elegidas = kit::ui::openPanel(opciones, window());
        // Nothing chosen, as when the panel is cancelled: the present folder is kept.
        if (elegidas.isEmpty()) return;
        AddressBook::setFolder(elegidas.first());
        // The field is filled from AddressBook again, not from the chosen path, so it shows the
        // folder that is really in use.
        mostrar();
    });
}

// The tables are bound before enlazarLista is called, since that method sets up column 0 and
// agregar later needs the bound model. Each table has its name as column 0, and both methods count
// on this.
void KRMPreferenciasWCtr::enlazarTablas() {
    kit::bind::table(
        ui.disciplinasTV, matrizDisciplinasMae,
        {columna(tr("Name"), QStringLiteral("nombre")),
         columnaNumerica(tr("Default copies"), QStringLiteral("copiasDefault"), formatoCuenta())});

    Column porDefecto = columna(tr("Default"), QStringLiteral("default"));
    porDefecto.checkBox = true;
    kit::bind::table(
        ui.impuestosTV, matrizTipoImpuestosMae,
        {columna(tr("Name"), QStringLiteral("nombre")),
         columnaNumerica(tr("Rate"), QStringLiteral("tasa"), std::make_shared<KRMFormatoPorcentaje>()),
         columnaNumerica(tr("Fixed amount"), QStringLiteral("importe_fijo"),
                         std::make_shared<KRMFormatoMoneda>()),
         porDefecto});

    kit::bind::table(ui.fletesTV, matrizFletesMae,
                     {columna(tr("Name"), QStringLiteral("nombre")),
                      columna(tr("Contact"), QStringLiteral("contacto")),
                      columna(tr("Telephone"), QStringLiteral("telefono"))});

    kit::bind::table(ui.pagosTV, matrizTipoPagosMae, {columna(tr("Name"), QStringLiteral("nombre"))});

    enlazarLista(ui.disciplinasTV, ui.disciplinasAgregarBtn, ui.disciplinasQuitarBtn, matrizDisciplinasMae);
    enlazarLista(ui.impuestosTV, ui.impuestosAgregarBtn, ui.impuestosQuitarBtn, matrizTipoImpuestosMae);
    enlazarLista(ui.fletesTV, ui.fletesAgregarBtn, ui.fletesQuitarBtn, matrizFletesMae);
    enlazarLista(ui.pagosTV, ui.pagosAgregarBtn, ui.pagosQuitarBtn, matrizTipoPagosMae);
}

void KRMPreferenciasWCtr::enlazarLista(QTableView* tabla, QPushButton* agregarBtn, QPushButton* quitarBtn,
                                       kit::controllers::ArrayController* matriz) {
    // The name column takes up the spare width. This must come after the table has its columns, as
    // Qt expects the section to exist.
    tabla->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tabla->verticalHeader()->hide();
    if (!matriz) return;
    kit::bind::enabled(agregarBtn, matriz, QStringLiteral("canAdd"));
    kit::bind::enabled(quitarBtn, matriz, QStringLiteral("canRemove"));
    connect(agregarBtn, &QPushButton::clicked, this, [this, tabla, matriz] { agregar(tabla, matriz); });
    connect(quitarBtn, &QPushButton::clicked, this, [this, matriz] { quitar(matriz); });
}

// The new record is selected at the end of the list, its name ready to be typed.
void KRMPreferenciasWCtr::agregar(QTableView* tabla, kit::controllers::ArrayController* matriz) {
    matriz->add();
    // Relies on add leaving the new record selected; value(0) gives null instead of failing when
    // nothing is selected.
    kit::data::Object* nuevo = matriz->selectedObjects().value(0);
    const QString accion = nombreDeAccion("Add ", nuevo);
    if (!accion.isEmpty())
        if (kit::undo::UndoManager* deshacer = windowWillReturnUndoManager()) deshacer->setActionName(accion);
    // The row is asked of the model because sorting may place the record anywhere. With another
    // kind of model, or no new record, the record is not opened for typing.
    auto* modelo = qobject_cast<kit::bind::ControllerModel*>(tabla->model());
    if (!modelo || !nuevo) return;
    const QModelIndex nombre = modelo->index(modelo->rowOf(nuevo), 0);
    tabla->scrollTo(nombre);
    tabla->setCurrentIndex(nombre);
    tabla->edit(nombre);
}

void KRMPreferenciasWCtr::quitar(kit::controllers::ArrayController* matriz) {
    // The name is read before the removal, while the record is still selected. With several
    // records selected, the first one names the action.
    const QString accion = nombreDeAccion("Delete ", matriz->selectedObjects().value(0));
    kit::Error error;
    // A refused removal is shown to the user and ends here, so the undo manager does not get the
    // name of a deletion that did not happen.
    if (!matriz->remove(&error)) return kit::ui::presentError(error, window());
    if (!accion.isEmpty())
        if (kit::undo::UndoManager* deshacer = windowWillReturnUndoManager()) deshacer->setActionName(accion);
}

void KRMPreferenciasWCtr::windowDidLoad() {
    // The order is set on the shared controllers themselves, not on this window's tables, so other
    // users of the same controllers meet it too.
    const QList<kit::data::SortDescriptor> porNombre{{QStringLiteral("nombre"), true}};
    for (kit::controllers::ArrayController* matriz : {matrizDisciplinasMae.data(), matrizTipoPagosMae.data(),
                                                      matrizFletesMae.data(), matrizTipoImpuestosMae.data()})
        if (matriz) matriz->setSortDescriptors(porNombre);
    // The page that is current at load sends no currentChanged to the handler, so the first title
    // has to be set here.
    ponerTitulo();
}
