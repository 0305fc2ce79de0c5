#include "shell/KRMConsolaWCtr.h"

#include "BuildSettings.h"
#include "VCtr/KRMContactosVCtr.h"
#include "VCtr/KRMMuseoVCtr.h"
#include "shell/KRMBundle.h"
#include "shell/KRMDelegado.h"
#include "shell/KRMSeccionVCtr.h"
#include "store/KRMConfiguracionMO.h"
#include "store/KRMContrladorMatrizConFotos.h"

#include "kit/core/Clock.h"
#include "kit/core/Diagnostic.h"
#include "kit/ui/Panels.h"

#include <QIcon>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QUrlQuery>

namespace {

const char* const kImagen = "imagenBarraLateral";

struct Boton {
    QPushButton* boton;
    const char* imagen; // the bundle image; its lit form adds "Luz"
    void (KRMConsolaWCtr::*accion)();
};

QIcon imagenDeBoton(const QString& imagen, bool luz) {
    return QIcon(
        QPixmap::fromImage(KRMBundle::imagenNombrada(luz ? imagen + QStringLiteral("Luz") : imagen)));
}

} // namespace

KRMConsolaWCtr::KRMConsolaWCtr() {
    setWindowFrameAutosaveName(QStringLiteral("Consola"));
}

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
KRMContactosVCtr* KRMConsolaWCtr::contactosVCtr() {
    if (!contactosVCtr_) contactosVCtr_ = std::make_unique<KRMContactosVCtr>(QStringLiteral("Contactos"));
    return contactosVCtr_.get();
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
KRMMuseoVCtr* KRMConsolaWCtr::museoVCtr() {
    if (!museoVCtr_) {
        museoVCtr_ = std::make_unique<KRMMuseoVCtr>();
        // Until the artworks section is in, the museum follows the application-wide works.
        if (KRMDelegado* delegado = KRMDelegado::delegado())
            museoVCtr_->setMatrizObras(delegado->matrizObrasMae());
    }
    return museoVCtr_.get();
}

kit::undo::UndoManager* KRMConsolaWCtr::windowWillReturnUndoManager() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    return delegado ? delegado->windowWillReturnUndoManager() : nullptr;
}

void KRMConsolaWCtr::mostrarSeccion(const QString& titulo, kit::ui::ViewController* controlador) {
    window();
    tituloBarraLateralLb->setText(titulo);
    iluminarBoton(titulo);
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

// A section's button carries the section's title; the museum has none, so none is lit for it.
void KRMConsolaWCtr::iluminarBoton(const QString& titulo) {
    for (QPushButton* boton :
         {obrasBtn.data(), coleccionesBtn.data(), contactosBtn.data(), concursosBtn.data(),
          muestrasBtn.data(), prensaBtn.data(), contratosBtn.data(), ventasBtn.data()}) {
        if (!boton) continue;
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
    kit::ui::openUrlOrExplain(correo, tr("No mail program could start the e-mail to Quirelo support."),
                              QString::fromUtf8(build::supportEmail), isWindowLoaded() ? window() : nullptr);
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
