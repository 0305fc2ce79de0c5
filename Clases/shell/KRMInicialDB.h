#pragma once

#include "kit/controllers/ArrayController.h"

#include <QObject>
#include <QPointer>

#include <memory>

class KRMAgenda;
class KRMBienvenidaWCtr;
class KRMContrladorMatrizConFotos;
class KRMManejadorAgenda;

// The start-up object: counts the launch, makes the data folders, and opens either the console or,
// on the first run, the welcome window whose answer seeds the new store.
class KRMInicialDB : public QObject {
    Q_OBJECT
public:
    explicit KRMInicialDB(QObject* parent = nullptr);
    ~KRMInicialDB() override;

    void iniciarAplicacion();
    void mostrarBienvenida();
    // False when the store's records could not be read and it was moved aside for a new one: the
    // console is hidden again.
    bool mostrarConsola();
    void cargarDatosIniciales(bool esArtista, bool esGaleria);

    // Outlets to the application-wide controllers and the address-book objects.
    QPointer<KRMContrladorMatrizConFotos> matrizConfiguracion;
    QPointer<KRMContrladorMatrizConFotos> matrizYo;
    QPointer<KRMContrladorMatrizConFotos> matrizArtistas;
    QPointer<KRMContrladorMatrizConFotos> matrizContactosMae;
    QPointer<KRMContrladorMatrizConFotos> matrizObrasMae;
    QPointer<KRMContrladorMatrizConFotos> matrizColeccionesMae;
    QPointer<kit::controllers::ArrayController> matrizDisciplinaMae;
    QPointer<kit::controllers::ArrayController> matrizTipoPagoMae;
    QPointer<kit::controllers::ArrayController> matrizTipoImpuestoMae;
    QPointer<kit::controllers::ArrayController> matrizFleteMae;
    QPointer<KRMAgenda> agenda;
    QPointer<KRMManejadorAgenda> manejadorAgenda;

    KRMBienvenidaWCtr* bienvenidaWCtr() const { return bienvenidaWCtr_.get(); }

private:
    qint64 contarLanzamiento();
    void crearDirectorios();
    void repararRegistros(bool hayConfiguracion);
    static bool tieneRegistros(const kit::data::Context& contexto);
    void reponerConfiguracion();
    kit::data::Object* insertar(const QString& entidad);
    void sembrarLista(kit::controllers::ArrayController* matriz, const QString& entidad,
                      const QStringList& nombres);

    std::unique_ptr<KRMBienvenidaWCtr> bienvenidaWCtr_;
};
