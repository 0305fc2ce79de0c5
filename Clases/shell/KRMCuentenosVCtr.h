#pragma once

#include "kit/net/HttpClient.h"
#include "kit/ui/FormViewController.h"

#include "ui_Cuentenos.h"

#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// A small form that posts the user's name, e-mail address and message to the maker's feedback
// service, and says under it whether the message arrived.
class KRMCuentenosVCtr : public kit::ui::FormViewController<Ui::Cuentenos> {
    Q_OBJECT
public:
    static constexpr int plazoMs = 30000;
    static constexpr qint64 maximoRespuesta = 64 * 1024;

    explicit KRMCuentenosVCtr(QObject* parent = nullptr);
    ~KRMCuentenosVCtr() override;

    void mensajeFallo();
    void mensajeOk();
    void mandarMensaje();

    // The build's service unless replaced (a test's own server).
    void setDireccionServicio(const QString& direccion) { direccionServicio_ = direccion; }
    void setPlazoMs(int plazo) { plazoMs_ = plazo; }

    // Outlets.
    QPointer<QLineEdit> nombreTxt, emailTxt;
    QPointer<QLabel> confirmacionTxt;
    QPointer<QPlainTextEdit> mensajeTxt;
    QPointer<QProgressBar> rueda;
    QPointer<QPushButton> mandarBtn;

protected:
    void connectForm() override;
    void viewDidLoad() override;

private:
    void recibirRespuestaMensaje(const kit::net::HttpResponse& respuesta);

    QString direccionServicio_;
    int plazoMs_ = plazoMs;
    kit::net::HttpClient cliente_;
};
