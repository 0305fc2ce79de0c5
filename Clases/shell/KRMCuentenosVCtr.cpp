/*
 * Sends the feedback form to the service and shows the outcome in the form. mandarMensaje checks
 * the address, locks the send button, shows the progress bar and posts the fields; the reply
 * reaches recibirRespuestaMensaje, which ends in mensajeOk or mensajeFallo. Both of those hide the
 * bar and unlock the button, so any new way out after the lock must go through one of them.
 */
#include "shell/KRMCuentenosVCtr.h"

#include "BuildSettings.h"
#include "shell/KRMDelegado.h"

#include "kit/core/Diagnostic.h"
#include "kit/net/NetError.h"
#include "kit/net/UrlPolicy.h"

#include <QStringDecoder>
#include <QToolBar>

namespace {

// The reply as text; what is not UTF-8 reads as a failure.
QString textoDeRespuesta(const QByteArray& cuerpo) {
    // Stateless makes a character cut off at the end of the reply count as an error instead of
    // being held for more input. The word returned on error differs from the expected reply, so it
    // leads to mensajeFallo.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(cuerpo);
    return utf8.hasError() ? QStringLiteral("Fallo") : texto;
}

} // namespace

KRMCuentenosVCtr::KRMCuentenosVCtr(QObject* parent)
    : kit::ui::FormViewController<Ui::Cuentenos>(parent)
    , direccionServicio_(QString::fromUtf8(build::serviceBase)) {}

KRMCuentenosVCtr::~KRMCuentenosVCtr() = default;

void KRMCuentenosVCtr::connectForm() {
    nombreTxt = ui.nombreTxt;
    emailTxt = ui.emailTxt;
    confirmacionTxt = ui.confirmacionTxt;
    mensajeTxt = ui.mensajeTxt;
    rueda = ui.rueda;
    mandarBtn = ui.mandarBtn;

    auto* barraTool = new QToolBar;
    barraTool->setObjectName(QStringLiteral("CuentenosToolbar"));
    barraTool->setMovable(false);
    setToolbar(barraTool);

    connect(ui.mandarBtn, &QPushButton::clicked, this, &KRMCuentenosVCtr::mandarMensaje);
}

void KRMCuentenosVCtr::viewDidLoad() {
    emailTxt->clear();
    nombreTxt->clear();
    mensajeTxt->clear();
    confirmacionTxt->clear();
}

void KRMCuentenosVCtr::mensajeFallo() {
    confirmacionTxt->setText(tr("The message was not sent. Please try again later."));
    rueda->hide();
    mandarBtn->setEnabled(true);
}

void KRMCuentenosVCtr::mensajeOk() {
    confirmacionTxt->setText(tr("Your message was sent. Thanks you."));
    rueda->hide();
    mandarBtn->setEnabled(true);
}

void KRMCuentenosVCtr::mandarMensaje() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado) return;
    // Loads the form before its fields are read, in case the view has not been shown yet.
    view();
    // Only https goes out, or plain http to this computer; a bad setting sends nothing.
    const QUrl direccion(direccionServicio_ + QStringLiteral("/comunicacion_soft/mandar_mail.php"),
                         QUrl::StrictMode);
    if (!kit::net::UrlPolicy::isAllowed(direccion)) return;

    // Locked until the reply is handled, so a second click cannot post the same message twice.
    mandarBtn->setEnabled(false);
    rueda->show();
    const kit::net::HttpClient::Fields campos = {
        {QStringLiteral("nombre_real"), nombreTxt->text()},
        {QStringLiteral("email"), emailTxt->text()},
        {QStringLiteral("mensaje"), mensajeTxt->toPlainText()},
        {QStringLiteral("tema"),
         QStringLiteral("Mensajde desde Derevid Edod KRM ") + delegado->versionCadena()},
    };
    cliente_.postForm(
        direccion, campos, plazoMs_, maximoRespuesta, this,
        [this](const kit::net::HttpResponse& respuesta) { recibirRespuestaMensaje(respuesta); });
}

// An error page counts as a failure like any other text; no reply at all gives the form back to the
// user as well.
void KRMCuentenosVCtr::recibirRespuestaMensaje(const kit::net::HttpResponse& respuesta) {
    if (!respuesta.ok()) {
        // An HTTP error status is left out of the diagnostics; other failures are written there,
        // and the user sees the same text for both.
        if (respuesta.error.code != kit::net::HttpStatus)
            kit::writeDiagnostic(QStringLiteral("error al mandar mensaje foro:") +
                                 kit::net::errorText(respuesta.error));
        mensajeFallo();
        return;
    }
    // The whole body must match: "correo=ok" followed by a line break would count as a failure.
    if (textoDeRespuesta(respuesta.body) == QLatin1String("correo=ok"))
        mensajeOk();
    else
        mensajeFallo();
}
