/*
 * Asks the update service for the latest version, shows the answer, then downloads, verifies and
 * saves what it offers. The answer fields filled by one query feed the next step:
 * descargarActualizacion takes its address from descargaUrlXml, and descargaTerminada leads on to
 * the save panel and grabarDescargaYSalir. sesion_ is set while a download runs; it blocks a
 * second one and is what cancelling acts on. consulta_ numbers the queries, so a late answer to an
 * older one is ignored.
 */
#include "shell/KRMActualizadorWCtr.h"

#include "BuildSettings.h"
#include "shell/KRMDelegado.h"
#include "store/KRMConfiguracionMO.h"

#include "kit/core/Clock.h"
#include "kit/net/Download.h"
#include "kit/net/NetError.h"
#include "kit/net/UrlPolicy.h"
#include "kit/security/Ed25519Verifier.h"
#include "kit/ui/Application.h"
#include "kit/ui/Panels.h"
#include "kit/undo/UndoManager.h"

#include <QLabel>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QVersionNumber>
#include <QXmlStreamReader>

namespace {

const QStringList kElementos = {QStringLiteral("actualiza"), QStringLiteral("mensaje"),
                                QStringLiteral("version"),   QStringLiteral("tamano"),
                                QStringLiteral("programa"),  QStringLiteral("descargaurl")};

// The running Qt as one number, major.mmpp ("6.040200" for 6.4.2), in place of a toolkit version
// number that the service compares as a number.
QString numeroDelToolkit() {
    const QVersionNumber version = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    // Two decimal places for each part keep the order right when compared as a number: 6.10.0
    // gives 6.100000, above 6.090000 for 6.9.0.
    const double numero =
        version.majorVersion() + version.minorVersion() / 100.0 + version.microVersion() / 10000.0;
    return QString::asprintf("%f", numero);
}

// For each wanted name, the text of the first child of the root element with that name. False when
// the answer is not XML.
bool leerRespuesta(const QByteArray& documento, QHash<QString, QString>* respuesta) {
    QXmlStreamReader lector(documento);
    if (lector.readNextStartElement()) {
        while (lector.readNextStartElement()) {
            const QString nombre = lector.qualifiedName().toString();
            // The first element of a name wins; repeated and unknown ones are skipped whole, with
            // their children.
            if (kElementos.contains(nombre) && !respuesta->contains(nombre))
                respuesta->insert(nombre, lector.readElementText(QXmlStreamReader::IncludeChildElements));
            else
                lector.skipCurrentElement();
        }
    }
    // hasError only knows about what has been read, so the rest of the document is read before
    // judging it; junk after the root element is found here.
    while (!lector.atEnd())
        lector.readNext();
    return !lector.hasError();
}

// Keeps an absent element (nullopt) apart from an empty one (an empty string).
std::optional<QString> valor(const QHash<QString, QString>& respuesta, const QString& nombre) {
    const auto encontrado = respuesta.constFind(nombre);
    return encontrado == respuesta.constEnd() ? std::nullopt : std::optional<QString>(*encontrado);
}

} // namespace

KRMActualizadorWCtr::KRMActualizadorWCtr()
    : direccionServicio_(QString::fromUtf8(build::serviceBase))
    , clavePublica_(build::updatePublicKey) {}

KRMActualizadorWCtr::~KRMActualizadorWCtr() = default;

void KRMActualizadorWCtr::connectForm() {
    estaVersionTF = ui.estaVersionTF;
    ultimaVersionTF = ui.ultimaVersionTF;
    tamanoDescargaTF = ui.tamanoDescargaTF;
    tamanoRecibidoTF = ui.tamanoRecibidoTF;
    leyendaBajaTF = ui.leyendaBajaTF;
    mensajeTF = ui.mensajeTF;
    descargarBtn = ui.descargarBtn;
    cancelarBtn = ui.cancelarBtn;
    barra = ui.barra;
    rueda = ui.rueda;
    estadoTF = ui.estadoTF;

    auto* configuracion = new kit::controllers::ArrayController(this);
    configuracion->setEntityName(QStringLiteral("Configuracion"));
    if (KRMDelegado* delegado = KRMDelegado::delegado())
        configuracion->setManagedObjectContext(delegado->managedObjectContext());
    matrizConfiguracion = configuracion;

    connect(ui.descargarBtn, &QPushButton::clicked, this, &KRMActualizadorWCtr::descargarActualizacion);
    connect(ui.cancelarBtn, &QPushButton::clicked, this, &KRMActualizadorWCtr::cancelarDescarga);
    connect(ui.cerrarBtn, &QPushButton::clicked, this, &KRMActualizadorWCtr::cerrar);
    // The label reads HTML, so the address is escaped; one arg fills both places of %1, the link's
    // target and its visible text.
    ui.sinClaveTF->setText(
        tr("This copy of Quirelo cannot install updates. Get the new version from the Quirelo web page: "
           "<a href=\"%1\">%1</a>")
            .arg(QString::fromUtf8(build::webPage).toHtmlEscaped()));
    connect(ui.sinClaveTF, &QLabel::linkActivated, this, [this](const QString& enlace) {
        kit::ui::openUrlOrExplain(QUrl(enlace, QUrl::StrictMode),
                                  tr("No web browser could open the Quirelo web page."), enlace, window());
    });
    // Escape ends the sheet too: no download may go on behind a closed sheet.
    connect(qobject_cast<QDialog*>(ui.cerrarBtn->window()), &QDialog::finished, this, [this] {
        if (sesion_) sesion_->cancel();
    });
}

// The download's end then puts the controls back.
void KRMActualizadorWCtr::cancelarDescarga() {
    if (sesion_) sesion_->cancel();
}

void KRMActualizadorWCtr::cerrar() {
    // Cancelled before the sheet closes. done then emits finished, whose handler in connectForm
    // cancels again if a session is still held.
    if (sesion_) sesion_->cancel();
    if (auto* hoja = qobject_cast<QDialog*>(window())) hoja->done(QDialog::Rejected);
}

QUrl KRMActualizadorWCtr::direccionConsulta(const QString& version) const {
    // Plain joining, so the base address must not end in a slash. Version 2.1 on Qt 6.4.2 ends up
    // as version=2.1&appkit=6.040200.
    QUrl direccion(direccionServicio_ + QStringLiteral("/comunicacion_soft/consulta_actualizacion.php"),
                   QUrl::StrictMode);
    QUrlQuery consulta;
    consulta.addQueryItem(QStringLiteral("version"), version);
    consulta.addQueryItem(QStringLiteral("appkit"), numeroDelToolkit());
    direccion.setQuery(consulta);
    return direccion;
}

void KRMActualizadorWCtr::consultarPorActualizaciones() {
    // The outlets used below are null until connectForm has set them, so the window is asked for
    // before any of them is touched.
    window();
    KRMDelegado* delegado = KRMDelegado::delegado();
    const QString version = delegado ? delegado->versionCadena() : QStringLiteral("Desconocida");

    estaVersionTF->setText(tr("This version is: %1").arg(version));
    ultimaVersionTF->clear();
    estadoTF->clear();
    mensajeTF->clear();
    tamanoDescargaTF->clear();

    // Only https goes out, or plain http to this computer; a bad setting asks nothing.
    const QUrl direccion = direccionConsulta(version);
    if (!kit::net::UrlPolicy::isAllowed(direccion)) return;

    rueda->show();
    // The callback keeps its own number: if query 2 starts while 1 is pending, the answer to 1
    // finds 1 != 2 and leaves fields and wheel to query 2.
    const int esta = ++consulta_;
    cliente_.get(direccion, plazoConsultaMs_, maximoRespuesta, this,
                 [this, esta, version](const kit::net::HttpResponse& respuesta) {
                     if (esta != consulta_) return;
                     QHash<QString, QString> elementos;
                     // The body is parsed only for a successful response. If parsing fails,
                     // whatever was collected up to then is dropped with the local hash.
                     if (respuesta.ok() && leerRespuesta(respuesta.body, &elementos))
                         mostrarRespuestaActualizacion(elementos, version);
                     else
                         mostrarFalloActualizacion();
                 });
}

void KRMActualizadorWCtr::mostrarRespuestaActualizacion(const QHash<QString, QString>& respuesta,
                                                        const QString& version) {
    // Only the exact text "si" counts as true; another text or a missing element gives false, so
    // the field is set after any answer shown here.
    actualizaXml = valor(respuesta, QStringLiteral("actualiza")) == QStringLiteral("si");
    mensajeXml = valor(respuesta, QStringLiteral("mensaje"));
    versionXml = valor(respuesta, QStringLiteral("version"));
    tamanoXml = valor(respuesta, QStringLiteral("tamano"));
    programaXml = valor(respuesta, QStringLiteral("programa"));
    // Cleared first, so that the address of an earlier answer cannot survive one that brings none.
    descargaUrlXml.reset();
    if (const auto texto = valor(respuesta, QStringLiteral("descargaurl"))) {
        const QUrl direccion(texto->trimmed(), QUrl::StrictMode);
        // A relative address such as "nueva.zip" is a valid QUrl but has no scheme, so it is
        // dropped here.
        if (direccion.isValid() && !direccion.scheme().isEmpty()) descargaUrlXml = direccion;
    }

    ultimaVersionTF->setText(tr("Latest version is: %1").arg(versionXml.value_or(QString())));
    mensajeTF->setText(mensajeXml.value_or(QString()));
    // A build without the maker's key cannot verify a download, so it offers none and says where the
    // new version is to be had.
    const bool sinClave = versionXml != version && !puedeInstalar();
    ui.sinClaveTF->setVisible(sinClave);
    descargarBtn->setVisible(!sinClave);
    // Versions are compared as text and only for equality, with no notion of older or newer: any
    // version that differs from the running one is offered.
    if (versionXml == version || sinClave) {
        descargarBtn->setEnabled(false);
        tamanoDescargaTF->hide();
    } else {
        descargarBtn->setEnabled(true);
        tamanoDescargaTF->setText(tamanoXml.value_or(QString()));
        tamanoDescargaTF->show();
    }
    estadoTF->clear();
    // Bringing the window forward depends on actualiza alone, while the button depends on the
    // version.
    if (actualizaXml.value_or(false)) {
        window()->raise();
        window()->activateWindow();
    }
    estamparConsulta();
    rueda->hide();
}

// The time of the last answer is bookkeeping, not an edit of the user's: it takes no undo step.
void KRMActualizadorWCtr::estamparConsulta() {
    kit::data::Context* contexto =
        matrizConfiguracion ? matrizConfiguracion->managedObjectContext() : nullptr;
    if (!contexto) return;
    kit::undo::UndoManager* deshacer = contexto->undoManager();
    // The user's edits of this event are registered first, so the stamp does not swallow them.
    contexto->processPendingChanges();
    if (deshacer) deshacer->disableUndoRegistration();
    const kit::data::ObjectList seleccion = matrizConfiguracion->selectedObjects();
    if (!seleccion.isEmpty()) {
        if (auto* configuracion = dynamic_cast<KRMConfiguracionMO*>(seleccion.first()))
            configuracion->setValue(QStringLiteral("autoactualizaFecha"), kit::Clock::now());
    }
    // Must run while registration is still off: the stamp is processed here, and left until later
    // it would become an undo step. The disable and enable calls have to stay paired.
    contexto->processPendingChanges();
    if (deshacer) deshacer->enableUndoRegistration();
}

bool KRMActualizadorWCtr::puedeInstalar() const {
    return kit::security::Ed25519Verifier(clavePublica_).hasKey();
}

// The answer fields keep what the last readable answer put there, so the button is disabled to
// keep an old descargaUrlXml from being downloaded.
void KRMActualizadorWCtr::mostrarFalloActualizacion() {
    ui.sinClaveTF->hide();
    descargarBtn->show();
    descargarBtn->setEnabled(false);
    tamanoDescargaTF->hide();
    estadoTF->setText(tr("No update info, please try later"));
    rueda->hide();
}

void KRMActualizadorWCtr::descargarActualizacion() {
    tamanoRecibidoTF->setText(tr("0 Mb"));
    // sesion_ stays set until descargaTerminada takes it, so one download runs at a time; without
    // a key nothing could be verified, so none is started.
    if (sesion_ || !puedeInstalar()) return;

    // An empty range makes a QProgressBar show a busy state; progresoDescarga switches to 0 to 100
    // once the size is known.
    barra->setRange(0, 0);
    barra->show();
    tamanoRecibidoTF->show();
    descargarBtn->setEnabled(false);
    cancelarBtn->show();

    // Without an address there is nothing to wait for: say so rather than spin forever.
    if (!descargaUrlXml) {
        ocultarProgreso();
        estadoTF->setText(tr("The update service offered no download, please try later"));
        return;
    }
    percentageWritten = 0;
    taskTotalBytesWritten = 0;
    taskTotalBytesExpectedToWrite = 0;
    // Released later: the download may still be inside its own signal when it is let go.
    sesion_.reset(new kit::net::Download(kit::security::Ed25519Verifier(clavePublica_)),
                  [](kit::net::Download* descarga) { descarga->deleteLater(); });
    connect(sesion_.get(), &kit::net::Download::progressed, this, &KRMActualizadorWCtr::progresoDescarga);
    connect(sesion_.get(), &kit::net::Download::finished, this, &KRMActualizadorWCtr::descargaTerminada);
    // Started only after both signals are connected, so that even an immediate end reaches
    // descargaTerminada.
    sesion_->start(*descargaUrlXml);
}

void KRMActualizadorWCtr::progresoDescarga(qint64 escritos, qint64 esperados) {
    taskTotalBytesWritten = escritos;
    taskTotalBytesExpectedToWrite = esperados;
    // An unknown size keeps the bar turning rather than showing a made-up share.
    if (esperados > 0) {
        // 5,000,000 of 20,000,000 bytes give 0.25 and a bar at 25; the text below counts a million
        // bytes as one Mb and shows 5.00.
        percentageWritten = float(escritos) / float(esperados);
        barra->setRange(0, 100);
        barra->setValue(int(percentageWritten * 100));
    }
    tamanoRecibidoTF->setText(
        tr("Mbytes recived: %1 Mb").arg(QString::asprintf("%.2f", float(escritos) / 1000000.0f)));
}

void KRMActualizadorWCtr::ocultarProgreso() {
    barra->hide();
    tamanoRecibidoTF->hide();
    cancelarBtn->hide();
}

// Only a verified download reaches the save panel; anything else is gone already and the user is told
// why, unless they cancelled it themselves.
void KRMActualizadorWCtr::descargaTerminada(const kit::Error& error) {
    // The move empties sesion_ at once, so the download no longer counts as running. This local
    // pointer, and then the panel's callback, keep the object alive until the file has been saved.
    const std::shared_ptr<kit::net::Download> descarga = std::move(sesion_);
    ocultarProgreso();
    if (error.isSet()) {
        // A code has meaning only within its domain, so both must match before an error is taken
        // for the user's own cancel and kept quiet.
        if (error.domain != QLatin1String(kit::net::errorDomain) || error.code != kit::net::Cancelled)
            mostrarError(error);
        return;
    }
    kit::ui::SavePanelOptions opciones;
    opciones.title = tr("Save the new version");
    opciones.directory = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    opciones.suggestedName = descarga->suggestedFileName();
    // The panel answers later, when this controller may be gone; the QPointer is null by then and
    // the answer is ignored.
    const QPointer<KRMActualizadorWCtr> actualizador(this);
    kit::ui::beginSavePanelSheet(opciones, window(), [actualizador, descarga](const QString& ruta) {
        if (actualizador) actualizador->grabarDescargaYSalir(ruta, descarga);
    });
}

void KRMActualizadorWCtr::grabarDescargaYSalir(const QString& ruta,
                                               const std::shared_ptr<kit::net::Download>& descarga) {
    // An empty path means no file was chosen: nothing is saved, and the download is let go with
    // its last pointer.
    if (ruta.isEmpty()) return;
    kit::Error error;
    if (!descarga->save(ruta, &error)) {
        // After a failed save the sheet stays open with the reason, and the program goes on
        // running.
        mostrarError(error);
        return;
    }
    kit::ui::openUrl(QUrl::fromLocalFile(ruta));
    // The order matters: the saved file is opened and the sheet closed before the program is asked
    // to quit. Without a delegate it ends here and keeps running.
    cerrar();
    if (!KRMDelegado::delegado()) return;
    if (kit::ui::Application* aplicacion = kit::ui::Application::instance()) aplicacion->terminate();
}

void KRMActualizadorWCtr::mostrarError(const kit::Error& error) {
    estadoTF->setText(kit::net::errorText(error));
}
