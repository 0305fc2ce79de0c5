#pragma once

#include "kit/controllers/ArrayController.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/FormWindowController.h"

#include "ui_Actualizador.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
namespace kit::net {
class Download;
}

// The updater sheet on the console: asks the maker's service whether a newer version exists, and
// downloads, verifies and opens the one it offers, after which the program asks to quit.
class KRMActualizadorWCtr : public kit::ui::FormWindowController<Ui::Actualizador> {
    Q_OBJECT
public:
    static constexpr int plazoConsultaMs = 30000;
    static constexpr qint64 maximoRespuesta = 1024 * 1024;

    KRMActualizadorWCtr();
    ~KRMActualizadorWCtr() override;

    void cerrar();
    void consultarPorActualizaciones();
    void descargarActualizacion();
    void cancelarDescarga();

    // Where the service lives and whose signatures a download must carry: the build's settings
    // unless replaced (a test's own server and key).
    void setDireccionServicio(const QString& direccion) { direccionServicio_ = direccion; }
    void setClavePublica(const QByteArray& clave) { clavePublica_ = clave; }
    void setPlazoConsultaMs(int plazo) { plazoConsultaMs_ = plazo; }

    // The answer of the last query.
    std::optional<bool> actualizaXml;
    std::optional<QString> mensajeXml;
    std::optional<QString> versionXml;
    std::optional<QString> tamanoXml;
    std::optional<QString> programaXml;
    std::optional<QUrl> descargaUrlXml;

    float percentageWritten = 0;
    qint64 taskTotalBytesWritten = 0;
    qint64 taskTotalBytesExpectedToWrite = 0;

    // Outlets.
    QPointer<kit::controllers::ArrayController> matrizConfiguracion;
    QPointer<QLabel> estaVersionTF, ultimaVersionTF, tamanoDescargaTF, tamanoRecibidoTF, leyendaBajaTF,
        mensajeTF, estadoTF;
    QPointer<QPushButton> descargarBtn, cancelarBtn;
    QPointer<QProgressBar> barra, rueda;

protected:
    void connectForm() override;

private:
    QUrl direccionConsulta(const QString& version) const;
    // Whether a download can be verified, so installed: the build carries the maker's key.
    bool puedeInstalar() const;
    void mostrarRespuestaActualizacion(const QHash<QString, QString>& respuesta, const QString& version);
    void mostrarFalloActualizacion();
    void estamparConsulta();
    void progresoDescarga(qint64 escritos, qint64 esperados);
    void descargaTerminada(const kit::Error& error);
    void ocultarProgreso();
    void grabarDescargaYSalir(const QString& ruta, const std::shared_ptr<kit::net::Download>& descarga);
    void mostrarError(const kit::Error& error);

    QString direccionServicio_;
    QByteArray clavePublica_;
    int plazoConsultaMs_ = plazoConsultaMs;
    kit::net::HttpClient cliente_;
    int consulta_ = 0; // the query in flight; an older answer is dropped
    std::shared_ptr<kit::net::Download> sesion_;
};
