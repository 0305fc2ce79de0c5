#include "shell/KRMConsolaWCtr.h"

#include "BuildSettings.h"
#include "shell/KRMDelegado.h"
#include "shell/KRMSeccionVCtr.h"
#include "store/KRMConfiguracionMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/core/Clock.h"
#include "kit/core/Diagnostic.h"
#include "kit/ui/Panels.h"

#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QUrlQuery>

KRMConsolaWCtr::KRMConsolaWCtr() = default;

KRMConsolaWCtr::~KRMConsolaWCtr() = default;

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

    const std::pair<QToolButton*, void (KRMConsolaWCtr::*)()> acciones[] = {
        {obrasBtn, &KRMConsolaWCtr::mostrarObras},
        {coleccionesBtn, &KRMConsolaWCtr::mostrarColecciones},
        {contactosBtn, &KRMConsolaWCtr::mostrarContactos},
        {concursosBtn, &KRMConsolaWCtr::mostrarConcursos},
        {muestrasBtn, &KRMConsolaWCtr::mostrarMuestras},
        {prensaBtn, &KRMConsolaWCtr::mostrarPrensa},
        {contratosBtn, &KRMConsolaWCtr::mostrarContratos},
        {ventasBtn, &KRMConsolaWCtr::mostrarVentas},
    };
    for (const auto& [boton, accion] : acciones) {
        boton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        boton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(boton, &QToolButton::clicked, this, accion);
    }
}

void KRMConsolaWCtr::windowDidLoad() {
    if (KRMDelegado* delegado = KRMDelegado::delegado())
        delegado->instalarMenus(qobject_cast<QMainWindow*>(window()));
    window()->setWindowTitle(QString());
    barraLateral->setAutoFillBackground(true);
    barraLateral->setStyleSheet(
        QStringLiteral("QFrame#barraLateral { background-color: #2b2d31; }"
                       "QLabel#tituloBarraLateralLb { color: #f2f2f2; font-size: 15pt; font-weight: bold; }"
                       "QToolButton { color: #d8d8d8; background: transparent; border: none; padding: 6px "
                       "8px; text-align: left; }"
                       "QToolButton:hover { background-color: #3a3d43; border-radius: 5px; }"));
    if (KRMDelegado::delegado()) QTimer::singleShot(10000, this, &KRMConsolaWCtr::dispararAutoupdate);
    mostrarObras();
}

KRMSeccionVCtr* KRMConsolaWCtr::seccion(std::unique_ptr<KRMSeccionVCtr>& campo, const char* nombreNib) {
    if (!campo) campo = std::make_unique<KRMSeccionVCtr>(QString::fromLatin1(nombreNib));
    return campo.get();
}

KRMSeccionVCtr* KRMConsolaWCtr::obrasVCtr() {
    return seccion(obrasVCtr_, "Obras");
}
KRMSeccionVCtr* KRMConsolaWCtr::coleccionesVCtr() {
    return seccion(coleccionesVCtr_, "Colecciones");
}
KRMSeccionVCtr* KRMConsolaWCtr::contactosVCtr() {
    return seccion(contactosVCtr_, "Contactos");
}
KRMSeccionVCtr* KRMConsolaWCtr::concursosVCtr() {
    return seccion(concursosVCtr_, "Concursos");
}
KRMSeccionVCtr* KRMConsolaWCtr::muestrasVCtr() {
    return seccion(muestrasVCtr_, "Muestras");
}
KRMSeccionVCtr* KRMConsolaWCtr::prensaVCtr() {
    return seccion(prensaVCtr_, "Prensa");
}
KRMSeccionVCtr* KRMConsolaWCtr::contratosVCtr() {
    return seccion(contratosVCtr_, "Contratos");
}
KRMSeccionVCtr* KRMConsolaWCtr::ventasVCtr() {
    return seccion(ventasVCtr_, "Ventas");
}
KRMSeccionVCtr* KRMConsolaWCtr::museoVCtr() {
    return seccion(museoVCtr_, "Museo");
}

kit::undo::UndoManager* KRMConsolaWCtr::windowWillReturnUndoManager() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    return delegado ? delegado->windowWillReturnUndoManager() : nullptr;
}

void KRMConsolaWCtr::mostrarSeccion(const QString& titulo, KRMSeccionVCtr* controlador) {
    window();
    tituloBarraLateralLb->setText(titulo);
    QWidget* vista = controlador->view();
    if (pila->indexOf(vista) < 0) pila->addWidget(vista);
    pila->setCurrentWidget(vista);

    auto* ventana = qobject_cast<QMainWindow*>(window());
    if (!ventana) return;
    if (barraInstalada_) ventana->removeToolBar(barraInstalada_);
    barraInstalada_ = controlador->toolbar();
    if (barraInstalada_) {
        ventana->addToolBar(barraInstalada_);
        barraInstalada_->show();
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
    correo.setQuery(consulta.query(QUrl::FullyEncoded), QUrl::StrictMode);
    kit::ui::openUrl(correo);
}

KRMConsolaWCtr* KRMConsolaWCtr::consolaEnDelegado() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    return delegado ? delegado->consolaWCtr() : nullptr;
}

void KRMConsolaWCtr::dispararAutoupdate() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado || !delegado->matrizConfiguracion()) return;
    const kit::data::ObjectList seleccion = delegado->matrizConfiguracion()->selectedObjects();
    auto* configuracion =
        seleccion.size() == 1 ? dynamic_cast<KRMConfiguracionMO*>(seleccion.first()) : nullptr;
    if (!configuracion) return;
    const bool autoactualiza = configuracion->value("autoactualiza").toBool();
    const QVariant fecha = configuracion->value("autoactualizaFecha");
    const QDateTime ahora = kit::Clock::now();
    const QDateTime estampa = fecha.isValid() ? fecha.toDateTime() : ahora;
    if (autoactualiza && estampa < ahora.addSecs(-86400))
        kit::writeDiagnostic(QStringLiteral("colocar esto"));
}

void KRMConsolaWCtr::setCargando(bool cargando) {
    window();
    barraLateral->setEnabled(!cargando);
    pila->setEnabled(!cargando);
    if (!cargando) {
        if (seccionAntesDeCargar_) pila->setCurrentWidget(seccionAntesDeCargar_);
        delete cargandoLb_;
        return;
    }
    if (cargandoLb_) return;
    seccionAntesDeCargar_ = pila->currentWidget();
    cargandoLb_ = new QLabel(tr("Opening your records…"));
    cargandoLb_->setObjectName(QStringLiteral("cargandoLb"));
    cargandoLb_->setAlignment(Qt::AlignCenter);
    cargandoLb_->setStyleSheet(QStringLiteral("font-size: 15pt;"));
    pila->addWidget(cargandoLb_);
    pila->setCurrentWidget(cargandoLb_);
}

void KRMConsolaWCtr::esperarPrimeraPintura() {
    // Only the window system's showing and painting run meanwhile: nothing the user does.
    QWidget* ventana = window();
    QEventLoop espera;
    struct Pintada : QObject {
        QEventLoop* espera;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) QTimer::singleShot(0, espera, &QEventLoop::quit);
            return false;
        }
    } pintada;
    pintada.espera = &espera;
    ventana->installEventFilter(&pintada);
    QTimer::singleShot(500, &espera, &QEventLoop::quit);
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    ventana->removeEventFilter(&pintada);
}
