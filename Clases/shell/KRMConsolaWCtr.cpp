/*
 * Runs the main window: a sidebar of section buttons beside a stack that shows one section at a
 * time. A button's click reaches a mostrar method, which gets its section's controller, made on
 * first use and then kept, and hands it to mostrarSeccion to swap the title, the lit button, the
 * page and the toolbar. Each change of page makes the stack measure its pages again. Widgets are
 * reachable only after connectForm has filled the outlets, so methods that may run early call
 * window() first. While records load, setCargando locks the window behind a message page.
 */
#include "shell/KRMConsolaWCtr.h"

#include "BuildSettings.h"
#include "VCtr/KRMContactosVCtr.h"
#include "VCtr/KRMMuseoVCtr.h"
#include "VCtr/KRMVentasVCtr.h"
#include "shell/KRMBundle.h"
#include "shell/KRMDelegado.h"
#include "store/KRMConfiguracionMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/core/Clock.h"
#include "kit/core/Diagnostic.h"
#include "kit/ui/Panels.h"

#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Dynamic property that keeps the image name on the button itself, so iluminarBoton can rebuild
// the icon without the table in connectForm.
const char* const kImagen = "imagenBarraLateral";

struct Boton {
    QPushButton* boton;
    const char* imagen; // the bundle image; its lit form adds "Luz"
    void (KRMConsolaWCtr::*accion)();
};

// "Obras" becomes "ObrasLuz" when lit. A name the bundle lacks gives a null image, so the button
// shows no icon.
QIcon imagenDeBoton(const QString& imagen, bool luz) {
    return QIcon(
        QPixmap::fromImage(KRMBundle::imagenNombrada(luz ? imagen + QStringLiteral("Luz") : imagen)));
}

} // namespace

// Only the reference is kept and it is passed on to each section made later, so the program object
// must outlive the console.
KRMConsolaWCtr::KRMConsolaWCtr(KRMDelegado& programa)
    : programa_(programa) {
    setWindowFrameAutosaveName(QStringLiteral("Consola"));
}

KRMConsolaWCtr::~KRMConsolaWCtr() = default;

// The outlets come first: the button table below and every later method read the widgets through
// them.
void KRMConsolaWCtr::connectForm() {
    barraLateral = ui.barraLateral;
    pila = ui.pila;
    tituloBarraLateralLb = ui.tituloBarraLateralLb;
    obrasBtn = ui.obrasBtn;
    coleccionesBtn = ui.coleccionesBtn;
    contactosBtn = ui.contactosBtn;
    concursosBtn = ui.concursosBtn;
    muestrasBtn = ui.muestrasBtn;
    prensaBtn = ui.prensaBtn;
    contratosBtn = ui.contratosBtn;
    ventasBtn = ui.ventasBtn;

    // Connected before windowDidLoad shows the first section, so that first page is measured too.
    connect(pila, &QStackedWidget::currentChanged, this, &KRMConsolaWCtr::medirSoloSeccionVisible);

    const Boton botones[] = {
        {obrasBtn, "Obras", &KRMConsolaWCtr::mostrarObras},
        {coleccionesBtn, "Colecciones", &KRMConsolaWCtr::mostrarColecciones},
        {contactosBtn, "Contactos", &KRMConsolaWCtr::mostrarContactos},
        {concursosBtn, "Concursos", &KRMConsolaWCtr::mostrarConcursos},
        {muestrasBtn, "Muestras", &KRMConsolaWCtr::mostrarMuestras},
        {prensaBtn, "Prensa", &KRMConsolaWCtr::mostrarPrensa},
        {contratosBtn, "Contratos", &KRMConsolaWCtr::mostrarContratos},
        {ventasBtn, "Ventas", &KRMConsolaWCtr::mostrarVentas},
    };
    for (const Boton& b : botones) {
        b.boton->setProperty(kImagen, QString::fromLatin1(b.imagen));
        b.boton->setIcon(imagenDeBoton(b.imagen, false));
        b.boton->setIconSize(QSize(22, 22));
        b.boton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b.boton, &QPushButton::clicked, this, b.accion);
    }
}

void KRMConsolaWCtr::windowDidLoad() {
    if (KRMDelegado* delegado = KRMDelegado::delegado())
        delegado->instalarMenus(qobject_cast<QMainWindow*>(window()));
    // The title bar and the accessibility tree name the program, as its other windows name their pane.
    window()->setWindowTitle(QStringLiteral("Quirelo"));
    window()->setAccessibleName(QStringLiteral("Quirelo"));
    barraLateral->setAutoFillBackground(true);
    // One column of icons and labels; the open section lit, the focused button ringed.
    barraLateral->setStyleSheet(QStringLiteral(
        "QFrame#barraLateral { background-color: #2b2d31; }"
        "QLabel#tituloBarraLateralLb { color: #f2f2f2; font-size: 15pt; font-weight: bold; padding-left: "
        "8px; }"
        "QPushButton { color: #d8d8d8; background: transparent; border: 2px solid transparent; "
        "border-radius: 5px; padding: 5px 8px; text-align: left; }"
        "QPushButton:hover { background-color: #3a3d43; }"
        "QPushButton:checked { background-color: #44474e; color: #ffffff; font-weight: bold; }"
        "QPushButton:focus { border-color: #8ab4f8; }"));
    // The console is the timer's context object, so if it is destroyed within the ten seconds the
    // call is dropped.
    if (KRMDelegado::delegado()) QTimer::singleShot(10000, this, &KRMConsolaWCtr::dispararAutoupdate);
    mostrarObras();
}

// This getter and the ones below make their section on the first call and return the same one
// afterwards. The console keeps ownership: callers must not delete the pointer or use it after the
// console is gone.
KRMObrasVCtr* KRMConsolaWCtr::obrasVCtr() {
    if (!obrasVCtr_) obrasVCtr_ = std::make_unique<KRMObrasVCtr>(programa_);
    return obrasVCtr_.get();
}
KRMColeccionesVCtr* KRMConsolaWCtr::coleccionesVCtr() {
    if (!coleccionesVCtr_) coleccionesVCtr_ = std::make_unique<KRMColeccionesVCtr>(programa_);
    return coleccionesVCtr_.get();
}
KRMContactosVCtr* KRMConsolaWCtr::contactosVCtr() {
    if (!contactosVCtr_)
        contactosVCtr_ = std::make_unique<KRMContactosVCtr>(programa_, QStringLiteral("Contactos"));
    return contactosVCtr_.get();
}
KRMConcursosVCtr* KRMConsolaWCtr::concursosVCtr() {
    if (!concursosVCtr_) concursosVCtr_ = std::make_unique<KRMConcursosVCtr>(programa_);
    return concursosVCtr_.get();
}
KRMMuestrasVCtr* KRMConsolaWCtr::muestrasVCtr() {
    if (!muestrasVCtr_) muestrasVCtr_ = std::make_unique<KRMMuestrasVCtr>(programa_);
    return muestrasVCtr_.get();
}
KRMPrensaVCtr* KRMConsolaWCtr::prensaVCtr() {
    if (!prensaVCtr_) prensaVCtr_ = std::make_unique<KRMPrensaVCtr>(programa_);
    return prensaVCtr_.get();
}
KRMContratosVCtr* KRMConsolaWCtr::contratosVCtr() {
    if (!contratosVCtr_) contratosVCtr_ = std::make_unique<KRMContratosVCtr>(programa_);
    return contratosVCtr_.get();
}
KRMVentasVCtr* KRMConsolaWCtr::ventasVCtr() {
    if (!ventasVCtr_) ventasVCtr_ = std::make_unique<KRMVentasVCtr>(programa_, QStringLiteral("Ventas"));
    return ventasVCtr_.get();
}
KRMMuseoVCtr* KRMConsolaWCtr::museoVCtr() {
    // The link to the artworks is made once, with the museum. It builds the artworks section and
    // its view if they do not exist yet, without showing them.
    if (!museoVCtr_) {
        museoVCtr_ = std::make_unique<KRMMuseoVCtr>(programa_);
        // The museum hangs the artwork selected in the artworks section, whose works are made with
        // its view.
        KRMObrasVCtr* obras = obrasVCtr();
        obras->view();
        museoVCtr_->setMatrizObras(obras->matrizObras);
    }
    return museoVCtr_.get();
}

// The window uses the delegate's undo manager instead of one of its own; without a delegate there
// is none.
kit::undo::UndoManager* KRMConsolaWCtr::windowWillReturnUndoManager() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    return delegado ? delegado->windowWillReturnUndoManager() : nullptr;
}

void KRMConsolaWCtr::mostrarSeccion(const QString& titulo, kit::ui::ViewController* controlador) {
    // Loads the window if needed, since the title label, the buttons and the stack are null until
    // then.
    window();
    tituloBarraLateralLb->setText(titulo);
    iluminarBoton(titulo);
    QWidget* vista = controlador->view();
    // A view joins the stack on its first visit only; later visits find the same page with its
    // state intact.
    if (pila->indexOf(vista) < 0) pila->addWidget(vista);
    pila->setCurrentWidget(vista);

    auto* ventana = qobject_cast<QMainWindow*>(window());
    if (!ventana) return;
    // removeToolBar takes the bar out and hides it but does not delete it, so the section can
    // offer the same bar on its next visit.
    if (barraInstalada_) ventana->removeToolBar(barraInstalada_);
    barraInstalada_ = controlador->toolbar();
    if (barraInstalada_) {
        // One height for every section's toolbar, so the sidebar below it never moves.
        barraInstalada_->setFixedHeight(alturaBarra());
        ventana->addToolBar(barraInstalada_);
        // A bar that was installed before is still hidden from its removal, and addToolBar alone
        // would not bring it back.
        barraInstalada_->show();
    }
}

// The stack asks for the room of the section it shows only, so a larger section shown before leaves
// no scroll bars behind. The stack scrolls within the window when the user makes the window smaller
// than the section: switching sections never resizes the window.
void KRMConsolaWCtr::medirSoloSeccionVisible() {
    for (int i = 0; i < pila->count(); ++i) {
        QWidget* pagina = pila->widget(i);
        const bool visible = pagina == pila->currentWidget();
        // The stack's size hint is the largest among its pages, with an Ignored direction counted
        // as zero. With a visible page 900 wide and a hidden one 1400 wide, the stack asks for
        // 900. Both directions change together, and a page gets Preferred back when it becomes
        // current.
        const QSizePolicy::Policy politica = visible ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        pagina->setSizePolicy(politica, politica);
    }
}

// The height of the tallest toolbar the sections have: icons with their text under them.
int KRMConsolaWCtr::alturaBarra() {
    // Zero means not measured yet. The height is taken once from a throwaway toolbar that is never
    // shown, then reused for every section.
    if (alturaBarra_ == 0) {
        QToolBar muestra;
        muestra.setIconSize(QSize(28, 28));
        muestra.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        QPixmap icono(28, 28);
        icono.fill(Qt::transparent);
        // One blank icon with a short label is enough: the hint then covers the icon and the line
        // of text under it, whatever the word.
        muestra.addAction(QIcon(icono), QStringLiteral("Add"));
        alturaBarra_ = muestra.sizeHint().height();
    }
    return alturaBarra_;
}

// A section's button carries the section's title; the museum has none, so none is lit for it.
void KRMConsolaWCtr::iluminarBoton(const QString& titulo) {
    for (QPushButton* boton :
         {obrasBtn.data(), coleccionesBtn.data(), contactosBtn.data(), concursosBtn.data(),
          muestrasBtn.data(), prensaBtn.data(), contratosBtn.data(), ventasBtn.data()}) {
        // The outlets are guarded pointers, which turn null if their widget is destroyed.
        if (!boton) continue;
        // The match is on the visible text, so the form's button text and the title passed by the
        // mostrar method must stay equal in every translation. "Sales" lights the button that
        // reads "Sales" and puts out the other seven; a title that differs by one letter lights
        // none.
        const bool luz = boton->text() == titulo;
        boton->setChecked(luz);
        boton->setIcon(imagenDeBoton(boton->property(kImagen).toString(), luz));
    }
}

void KRMConsolaWCtr::mostrarObras() {
    mostrarSeccion(tr("Artworks"), obrasVCtr());
}
void KRMConsolaWCtr::mostrarColecciones() {
    mostrarSeccion(tr("Collections"), coleccionesVCtr());
}
void KRMConsolaWCtr::mostrarContactos() {
    mostrarSeccion(tr("Contacts"), contactosVCtr());
}
void KRMConsolaWCtr::mostrarConcursos() {
    mostrarSeccion(tr("Contests"), concursosVCtr());
}
void KRMConsolaWCtr::mostrarMuestras() {
    mostrarSeccion(tr("Exhibitions"), muestrasVCtr());
}
void KRMConsolaWCtr::mostrarPrensa() {
    mostrarSeccion(tr("Press"), prensaVCtr());
}
void KRMConsolaWCtr::mostrarContratos() {
    mostrarSeccion(tr("Contracts"), contratosVCtr());
}
void KRMConsolaWCtr::mostrarVentas() {
    mostrarSeccion(tr("Sales"), ventasVCtr());
    // Runs on every visit, even when the section is already open, and after mostrarSeccion so that
    // the section's view exists.
    ventasVCtr()->mostrarListarFactura();
}
void KRMConsolaWCtr::mostrarMuseo() {
    mostrarSeccion(tr("Museum"), museoVCtr());
}

void KRMConsolaWCtr::mostrarCuentenos() {
    QUrl correo;
    correo.setScheme(QStringLiteral("mailto"));
    correo.setPath(QString::fromUtf8(build::supportEmail));
    QUrlQuery consulta;
    consulta.addQueryItem(QStringLiteral("subject"), QStringLiteral("Veltrosa support"));
    // The query is encoded here and set in strict mode, so it is taken as it stands: the space in
    // the subject travels as %20, not as a plus sign, which mail programs may show literally.
    correo.setQuery(consulta.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // The window serves as parent only if it is already loaded; asking for it otherwise would load
    // it just for this.
    kit::ui::openUrlOrExplain(correo, tr("No mail program could start the e-mail to Quirelo support."),
                              QString::fromUtf8(build::supportEmail), isWindowLoaded() ? window() : nullptr);
}

// Null when the program runs without a delegate, so callers must test the result.
KRMConsolaWCtr* KRMConsolaWCtr::consolaEnDelegado() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    return delegado ? delegado->consolaWCtr() : nullptr;
}

void KRMConsolaWCtr::dispararAutoupdate() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado || !delegado->matrizConfiguracion()) return;
    const kit::data::ObjectList seleccion = delegado->matrizConfiguracion()->selectedObjects();
    // Exactly one selected record of the settings class is accepted; none, several or another type
    // ends the method.
    auto* configuracion =
        seleccion.size() == 1 ? dynamic_cast<KRMConfiguracionMO*>(seleccion.first()) : nullptr;
    if (!configuracion) return;
    const bool autoactualiza = configuracion->value("autoactualiza").toBool();
    const QVariant fecha = configuracion->value("autoactualizaFecha");
    const QDateTime ahora = kit::Clock::now();
    const QDateTime estampa = fecha.isValid() ? fecha.toDateTime() : ahora;
    // 86400 seconds are one day and the comparison is strict: at noon on Tuesday a stamp of Monday
    // 11:59 passes, one of Monday 12:00 does not. A record without a stamp counts as stamped now
    // and does not pass.
    if (autoactualiza && estampa < ahora.addSecs(-86400))
        kit::writeDiagnostic(QStringLiteral("colocar esto"));
}

// Called with true when loading starts and with false when it ends. Sidebar and stack are disabled
// together, so the user can neither change section nor edit the one behind the message.
void KRMConsolaWCtr::setCargando(bool cargando) {
    window();
    barraLateral->setEnabled(!cargando);
    pila->setEnabled(!cargando);
    if (!cargando) {
        // The earlier section returns before the label is deleted; otherwise the stack would pick
        // the next page by itself. Deleting the label also takes its page out of the stack.
        if (seccionAntesDeCargar_) pila->setCurrentWidget(seccionAntesDeCargar_);
        delete cargandoLb_;
        return;
    }
    // A repeated true stops here; going on would remember the message itself as the section to
    // return to.
    if (cargandoLb_) return;
    seccionAntesDeCargar_ = pila->currentWidget();
    cargandoLb_ = new QLabel(tr("Opening your records…"));
    cargandoLb_->setObjectName(QStringLiteral("cargandoLb"));
    cargandoLb_->setAlignment(Qt::AlignCenter);
    cargandoLb_->setStyleSheet(QStringLiteral("font-size: 15pt;"));
    pila->addWidget(cargandoLb_);
    pila->setCurrentWidget(cargandoLb_);
}

// Blocks in a nested event loop until the window has painted once, or for half a second at most.
void KRMConsolaWCtr::esperarPrimeraPintura() {
    // Only the window system's showing and painting run meanwhile: nothing the user does.
    QWidget* ventana = window();
    QEventLoop espera;
    struct Pintada : QObject {
        QEventLoop* espera;
        bool eventFilter(QObject*, QEvent* event) override {
            // The filter sees the event before the window does. Quitting through a zero timer lets
            // this paint finish first, and returning false lets the event through.
            if (event->type() == QEvent::Paint) QTimer::singleShot(0, espera, &QEventLoop::quit);
            return false;
        }
    } pintada;
    pintada.espera = &espera;
    ventana->installEventFilter(&pintada);
    // Ends the wait when no paint comes, as for a window that is hidden or minimised.
    QTimer::singleShot(500, &espera, &QEventLoop::quit);
    // Clicks and keys are held back, not lost: they stay queued until the normal event loop runs
    // again.
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    ventana->removeEventFilter(&pintada);
}
