/*
 * Holds the running application together: it builds the record controllers over one shared
 * context, makes the windows at first use, fills the menu bars and answers whether the program may
 * quit. cargarNibPrincipal comes first, because it makes the controllers and the start-up object
 * that applicationDidFinishLaunching sets going. Those objects hang from nib_, and the accessors
 * lend out plain pointers to them. Menu actions that need a settings record are gathered from
 * every menu bar in one list and switched together whenever the settings controller's arrangement
 * changes. Quitting commits open edits, saves, and asks the user only if the save fails.
 */
#include "shell/KRMDelegado.h"

#include "BuildSettings.h"
#include "images/KRMEditorWCtr.h"
#include "people/KRMAgenda.h"
#include "people/KRMManejadorAgenda.h"
#include "shell/KRMActualizadorWCtr.h"
#include "shell/KRMBienvenidaWCtr.h"
#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMErrorGuardado.h"
#include "shell/KRMInicialDB.h"
#include "shell/KRMPreferenciasWCtr.h"
#include "shell/KRMTema.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMResguardo.h"

#include "kit/data/Predicate.h"
#include "kit/ui/FormWindowController.h"
#include "kit/ui/Panels.h"
#include "kit/ui/SystemLog.h"
#include "kit/ui/UndoMenuActions.h"
#include "kit/undo/UndoManager.h"
#include "ui_Certificados.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace {

// The context is set last, when the controller already knows its entity and its filter. An empty
// prediccion sets no filter. The owner passed in dueno is responsible for the controller, so the
// returned pointer is only borrowed.
template <class Controller>
Controller* controlador(QObject* dueno, kit::data::Context* contexto, const QString& entidad,
                        const QString& prediccion = {}) {
    auto* c = new Controller(dueno);
    c->setEntityName(entidad);
    if (!prediccion.isEmpty()) c->setFetchPredicate(kit::data::Predicate::parse(prediccion));
    c->setManagedObjectContext(contexto);
    return c;
}

} // namespace

KRMDelegado::KRMDelegado()
    : tema_(std::make_unique<KRMTema>()) {}

// Defined here and not in a header because destroying the windows held by unique_ptr needs their
// complete classes, which this file includes.
KRMDelegado::~KRMDelegado() = default;

// This and the accessors below lend pointers that cargarNibPrincipal fills in; callers must not
// delete them.
KRMContrladorMatrizConFotos* KRMDelegado::matrizConfiguracion() const {
    return matrizConfiguracion_;
}
KRMContrladorMatrizConFotos* KRMDelegado::matrizYo() const {
    return matrizYo_;
}
KRMContrladorMatrizConFotos* KRMDelegado::matrizObrasMae() const {
    return matrizObrasMae_;
}
KRMContrladorMatrizConFotos* KRMDelegado::matrizColeccionesMae() const {
    return matrizColeccionesMae_;
}
KRMContrladorMatrizConFotos* KRMDelegado::matrizContactosMae() const {
    return matrizContactosMae_;
}
KRMContrladorMatrizConFotos* KRMDelegado::matrizArtistasMae() const {
    return matrizArtistasMae_;
}
KRMInicialDB* KRMDelegado::inicialDB() const {
    return inicialDB_;
}
KRMAgenda* KRMDelegado::agenda() const {
    return agenda_;
}
KRMManejadorAgenda* KRMDelegado::manejadorAgenda() const {
    return manejadorAgenda_;
}

// Null when there is no application object or when its delegate is of another class, so callers
// have to check.
KRMDelegado* KRMDelegado::delegado() {
    auto* aplicacion = kit::ui::Application::instance();
    return aplicacion ? dynamic_cast<KRMDelegado*>(aplicacion->delegate()) : nullptr;
}

// The order matters: nib_ must exist before crearControladores, which uses it as owner, and the
// controllers must exist before their pointers are copied into the start-up object. The copies are
// plain assignments, so a controller made later would not reach it.
void KRMDelegado::cargarNibPrincipal() {
    nib_ = std::make_unique<QObject>();
    crearControladores();

    auto* inicial = new KRMInicialDB(nib_.get());
    inicial->matrizConfiguracion = matrizConfiguracion_;
    inicial->matrizYo = matrizYo_;
    inicial->matrizArtistas = matrizArtistasMae_;
    inicial->matrizContactosMae = matrizContactosMae_;
    inicial->matrizObrasMae = matrizObrasMae_;
    inicial->matrizColeccionesMae = matrizColeccionesMae_;
    inicial->matrizDisciplinaMae = matrizDisciplinasMae_;
    inicial->matrizTipoPagoMae = matrizTipoPagoMae_;
    inicial->matrizTipoImpuestoMae = matrizTipoImpuestosMae_;
    inicial->matrizFleteMae = matrizFletesMae_;
    inicialDB_ = inicial;

    agenda_ = new KRMAgenda(nib_.get());
    manejadorAgenda_ = new KRMManejadorAgenda(nib_.get());
    manejadorAgenda_->agenda = agenda_;
    // The address book gets a contacts controller of its own over the same context, distinct from
    // matrizContactosMae_, which the start-up object uses.
    manejadorAgenda_->matrizContactos =
        controlador<KRMContrladorMatrizConFotos>(nib_.get(), managedObjectContext(), "Contactos");
    inicial->agenda = agenda_;
    inicial->manejadorAgenda = manejadorAgenda_;
}

// Asking for the context may open the store for the first time, so the alerts of crearCoordinador
// can appear here, before any controller exists.
void KRMDelegado::crearControladores() {
    QObject* dueno = nib_.get();
    kit::data::Context* contexto = managedObjectContext();
    using kit::controllers::ArrayController;
    matrizConfiguracion_ = controlador<KRMContrladorMatrizConFotos>(dueno, contexto, "Configuracion");
    // Keeps only contacts linked to a settings record, that is, the user's own; registroSoyYo
    // takes the last of them.
    matrizYo_ = controlador<KRMContrladorMatrizConFotos>(dueno, contexto, "Contactos",
                                                         "yo_configuracion_rel != Null");
    matrizObrasMae_ = controlador<KRMContrladorMatrizConFotos>(dueno, contexto, "Obras");
    matrizColeccionesMae_ = controlador<KRMContrladorMatrizConFotos>(dueno, contexto, "Colecciones");
    matrizDisciplinasMae_ = controlador<ArrayController>(dueno, contexto, "Disciplina");
    matrizTipoPagoMae_ = controlador<ArrayController>(dueno, contexto, "Tipo_pago");
    matrizTipoImpuestosMae_ = controlador<ArrayController>(dueno, contexto, "Tipo_impuesto");
    matrizFletesMae_ = controlador<ArrayController>(dueno, contexto, "Fletes");
    matrizContactosMae_ = controlador<KRMContrladorMatrizConFotos>(dueno, contexto, "Contactos");
    // The same entity as matrizContactosMae_, narrowed to contacts marked as artists.
    matrizArtistasMae_ =
        controlador<KRMContrladorMatrizConFotos>(dueno, contexto, "Contactos", "artista == 1");
    matrizConcursosMae_ = controlador<ArrayController>(dueno, contexto, "Premios");
    matrizPrensaMae_ = controlador<ArrayController>(dueno, contexto, "Prensa");
    matrizMuestrasEncMae_ = controlador<ArrayController>(dueno, contexto, "Muestras_enc");

    // registroConfiguracion reads the arranged objects, so this key is the one that tells when a
    // settings record has appeared or gone. Other changes of the controller do not affect the
    // actions.
    connect(matrizConfiguracion_, &ArrayController::valueChanged, this, [this](const QString& clave) {
        if (clave == QLatin1String("arrangedObjects")) actualizarAcciones();
    });
}

// Builds the File and Edit menus with saving and undo for a window. The object names given here
// are what completarMenus looks for, so that it adds to these menus and does not make a second
// pair.
void KRMDelegado::instalarMenus(QMainWindow* ventana) {
    QMenuBar* barra = ventana->menuBar();

    QMenu* archivo = barra->addMenu(tr("&File"));
    archivo->setObjectName(QStringLiteral("menuArchivo"));
    QAction* guardar = archivo->addAction(tr("&Save"), this, &KRMDelegado::saveAction);
    guardar->setShortcut(QKeySequence::Save);

    QMenu* edicion = barra->addMenu(tr("&Edit"));
    edicion->setObjectName(QStringLiteral("menuEdicion"));
    QAction* deshacer = edicion->addAction(tr("Undo"));
    deshacer->setShortcut(QKeySequence::Undo);
    QAction* rehacer = edicion->addAction(tr("Redo"));
    rehacer->setShortcut(QKeySequence::Redo);
    // Owned by the menu; the delegate may go first, so it is held weakly.
    new kit::ui::UndoMenuActions(
        edicion, deshacer, rehacer,
        [delegado = QPointer<KRMDelegado>(this)] {
            return delegado ? delegado->windowWillReturnUndoManager() : nullptr;
        },
        edicion);

    // Comes last so that the menus above are already on the bar when they are looked up.
    completarMenus(barra);
}

namespace {

// The window's own menu of that name, or a new one at the end of the bar.
QMenu* menuDe(QMenuBar* barra, const char* nombre, const QString& titulo) {
    // The search goes by object name and not by title, so it also works when the title is
    // translated.
    if (auto* propio = barra->findChild<QMenu*>(QLatin1String(nombre))) return propio;
    QMenu* nuevo = barra->addMenu(titulo);
    nuevo->setObjectName(QLatin1String(nombre));
    return nuevo;
}

// The desktop's keys for a standard command; a desktop that names none gets the usual ones.
QList<QKeySequence> teclas(QKeySequence::StandardKey estandar, const QKeySequence& usual) {
    QList<QKeySequence> propias = QKeySequence::keyBindings(estandar);
    if (propias.isEmpty()) propias << usual;
    return propias;
}

} // namespace

// Each window carries its own menu bar, so each gets the commands that work from anywhere.
void KRMDelegado::completarMenus(QMenuBar* barra) {
    QMenu* archivo = menuDe(barra, "menuArchivo", tr("&File"));
    archivo->addSeparator();
    QAction* salir = archivo->addAction(tr("&Quit Quirelo"), [] {
        if (auto* aplicacion = kit::ui::Application::instance()) aplicacion->terminate();
    });
    salir->setShortcuts(teclas(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    // On macOS the menu roles let Qt move these commands to the application menu; elsewhere they
    // stay where they were added.
    salir->setMenuRole(QAction::QuitRole);

    QMenu* edicion = menuDe(barra, "menuEdicion", tr("&Edit"));
    edicion->addSeparator();
    QAction* preferencias =
        edicion->addAction(tr("Preferences…"), this, &KRMDelegado::abrirVentanaPreferencias);
    preferencias->setShortcuts(teclas(QKeySequence::Preferences, QKeySequence(Qt::CTRL | Qt::Key_Comma)));
    preferencias->setMenuRole(QAction::PreferencesRole);
    // The list grows with each window's menu bar and holds weak pointers: the actions of a
    // destroyed window turn null and actualizarAcciones passes over them.
    accionesConConfiguracion_ << preferencias;

    QMenu* ventanaMenu = menuDe(barra, "menuVentana", tr("&Window"));
    accionesConConfiguracion_ << ventanaMenu->addAction(tr("Console"), this,
                                                        &KRMDelegado::abrirVentanaConsola);

    QMenu* ayuda = menuDe(barra, "menuAyuda", tr("&Help"));
    // The web pages and the feedback form insert no records, so these actions stay out of the list
    // and work before there is a settings record.
    ayuda->addAction(tr("Quirelo Web Page"), this, &KRMDelegado::irAQuireloWebPage);
    ayuda->addAction(tr("Quirelo on Facebook"), this, &KRMDelegado::irAFacebook);
    ayuda->addAction(tr("Send Feedback…"), this, &KRMDelegado::abrirVentanaCuentenos);
    QAction* actualizar =
        ayuda->addAction(tr("Check for Updates…"), this, &KRMDelegado::abrirVentanaActualizador);
    actualizar->setMenuRole(QAction::ApplicationSpecificRole);
    accionesConConfiguracion_ << actualizar;
    // Sets the new actions right now; otherwise they would stay enabled until the next change of
    // the settings controller.
    actualizarAcciones();
}

// Before the first run has made a settings record, windows that insert records would hand out the
// settings record's own photo number: their actions wait for it.
void KRMDelegado::actualizarAcciones() {
    const bool hayConfiguracion = registroConfiguracion() != nullptr;
    for (const QPointer<QAction>& accion : std::as_const(accionesConConfiguracion_))
        if (accion) accion->setEnabled(hayConfiguracion);
}

// Made at first use and then kept. Code that only wants to know whether a console exists must test
// the member, since this call would create one.
KRMConsolaWCtr* KRMDelegado::consolaWCtr() {
    if (!consolaWCtr_) consolaWCtr_ = std::make_unique<KRMConsolaWCtr>(*this);
    return consolaWCtr_.get();
}

// Takes ownership and destroys the previous console, so pointers obtained earlier become invalid.
// Passing null makes the next consolaWCtr() build a new one. The other setters work the same way.
void KRMDelegado::setConsolaWCtr(KRMConsolaWCtr* consola) {
    consolaWCtr_.reset(consola);
}

KRMActualizadorWCtr* KRMDelegado::actualizadorWCtr() {
    if (!actualizadorWCtr_) actualizadorWCtr_ = std::make_unique<KRMActualizadorWCtr>();
    return actualizadorWCtr_.get();
}

void KRMDelegado::setActualizadorWCtr(KRMActualizadorWCtr* actualizador) {
    actualizadorWCtr_.reset(actualizador);
}

KRMPreferenciasWCtr* KRMDelegado::preferenciasWCtr() {
    if (!preferenciasWCtr_) preferenciasWCtr_ = std::make_unique<KRMPreferenciasWCtr>();
    return preferenciasWCtr_.get();
}

void KRMDelegado::setPreferenciasWCtr(KRMPreferenciasWCtr* preferencias) {
    preferenciasWCtr_.reset(preferencias);
}

KRMEditorWCtr* KRMDelegado::editorWCtr() {
    if (!editorWCtr_) editorWCtr_ = std::make_unique<KRMEditorWCtr>(*this);
    return editorWCtr_.get();
}

void KRMDelegado::abrirEditor(KRMContrladorMatrizConFotos* matriz, QObject*) {
    if (!matriz) return;
    KRMEditorWCtr* editor = editorWCtr();
    // Shown first, so that the window has loaded before it is handed the controller.
    editor->showWindow();
    editor->pedirEdicion(matriz);
}

// This window has no class of its own: the generic controller is enough to show its form.
kit::ui::WindowController* KRMDelegado::certificadosWCtr() {
    if (!certificadosWCtr_)
        certificadosWCtr_ = std::make_unique<kit::ui::FormWindowController<Ui::Certificados>>();
    return certificadosWCtr_.get();
}

QString KRMDelegado::versionCadena() const {
    return QString::fromLatin1(build::version);
}

void KRMDelegado::applicationDidFinishLaunching() {
    if (inicialDB_) inicialDB_->iniciarAplicacion();
}

void KRMDelegado::applicationWillTerminate() {}

// Each path that ends in TerminateNow without asking has first made sure that nothing is unsaved
// and has then emptied the backups. A quit after a failed save leaves the backups in place.
kit::ui::TerminateReply KRMDelegado::applicationShouldTerminate() {
    kit::data::Context* contexto = managedObjectContext();
    // An edit that cannot be committed stops the quit with only a log entry, since going on would
    // lose what the user was typing.
    if (!contexto->commitEditing()) {
        kit::ui::systemLog(QStringLiteral("KRMDelegado unable to commit editing to terminate"));
        return kit::ui::TerminateReply::TerminateCancel;
    }
    // Once saved, no undo step can bring a backup back any more. After a failed save they stay: the
    // next start brings back the photos of the records the store still holds.
    if (!contexto->hasChanges()) {
        KRMResguardo::vaciar();
        return kit::ui::TerminateReply::TerminateNow;
    }

    kit::Error error;
    // A successful save also triggers didSave, and with it KRMResguardo::guardado; vaciar comes
    // only after that.
    if (contexto->save(&error)) {
        KRMResguardo::vaciar();
        return kit::ui::TerminateReply::TerminateNow;
    }
    // The error is shown, and shown only: it is never dealt with there, so the user decides below.
    KRMErrorGuardado::presentar(error, applicationSupportFolder());

    kit::ui::Alert alerta;
    alerta.messageText = tr("Could not save changes while quitting. Quit anyway?");
    alerta.informativeText =
        tr("Quitting now will lose any changes you have made since the last successful save");
    alerta.buttons = {tr("Quit anyway"), tr("Cancel")};
    // Button 0 is "Quit anyway"; every other answer keeps the program running.
    return kit::ui::runAlert(alerta) == 0 ? kit::ui::TerminateReply::TerminateNow
                                          : kit::ui::TerminateReply::TerminateCancel;
}

bool KRMDelegado::applicationShouldTerminateAfterLastWindowClosed() {
    return true;
}

// The console was the last window: a quit the user cancelled must not leave a process with no window.
void KRMDelegado::applicationDidCancelTermination() {
    // Tests the member and does not call consolaWCtr(), which would make a console where there was
    // none.
    if (consolaWCtr_ && consolaWCtr_->isWindowLoaded()) consolaWCtr_->showWindow();
}

// Prefers the console if its window has loaded, and otherwise the welcome window of the start-up.
// With neither there is nothing to raise and the call does nothing.
void KRMDelegado::traerAlFrente() {
    QWidget* ventana = nullptr;
    if (consolaWCtr_ && consolaWCtr_->isWindowLoaded()) {
        consolaWCtr_->showWindow();
        ventana = consolaWCtr_->window();
    } else if (inicialDB_ && inicialDB_->bienvenidaWCtr()) {
        inicialDB_->bienvenidaWCtr()->showWindow();
        ventana = inicialDB_->bienvenidaWCtr()->window();
    }
    if (!ventana) return;
    // Clears only the minimized bit and adds the active one, so a maximized window comes back
    // maximized.
    ventana->setWindowState((ventana->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    ventana->raise();
    ventana->activateWindow();
}

void KRMDelegado::abrirVentanaConsola() {
    mostrarVentanaCtr(consolaWCtr());
}

void KRMDelegado::abrirVentanaPreferencias() {
    mostrarVentanaCtr(preferenciasWCtr());
}

// The updater appears as a sheet on the console, so both windows must exist; if either is missing,
// no check is started. The query begins after the sheet is up, so that its progress has somewhere
// to show.
void KRMDelegado::abrirVentanaActualizador() {
    QWidget* hoja = actualizadorWCtr()->window();
    if (!hoja) return;
    QWidget* consola = consolaWCtr()->window();
    if (!consola) return;
    kit::ui::beginSheet(qobject_cast<QDialog*>(hoja), consola, {});
    actualizadorWCtr_->consultarPorActualizaciones();
}

void KRMDelegado::mostrarVentanaCtr(kit::ui::WindowController* controlador) {
    if (controlador && controlador->window()) controlador->showWindow();
}

// Feedback has no window of its own: the console is made if needed and shows the form.
void KRMDelegado::abrirVentanaCuentenos() {
    consolaWCtr()->mostrarCuentenos();
}

void KRMDelegado::irAQuireloWebPage() {
    abrirPaginaWeb(QString::fromUtf8(build::webPage), tr("No web browser could open the Quirelo web page."));
}

void KRMDelegado::irAFacebook() {
    abrirPaginaWeb(QString::fromUtf8(build::socialPage),
                   tr("No web browser could open the Quirelo page on Facebook."));
}

// A page that cannot be shown is said aloud, with its address for the user to take elsewhere.
void KRMDelegado::abrirPaginaWeb(const QString& direccion, const QString& sinNavegador) {
    // Strict parsing turns a malformed address into an invalid URL instead of repairing it. An
    // address without a scheme, such as "pagina/inicio", is not passed on either, since no browser
    // could be chosen for it.
    const QUrl url(direccion, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        kit::ui::openUrlOrExplain(url, sinNavegador, direccion, QApplication::activeWindow());
}
