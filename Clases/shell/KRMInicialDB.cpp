#include "shell/KRMInicialDB.h"

#include "people/KRMAgenda.h"
#include "people/KRMManejadorAgenda.h"
#include "shell/KRMBienvenidaWCtr.h"
#include "shell/KRMConsolaWCtr.h"
#include "shell/KRMDelegado.h"
#include "store/KRMConfiguracionMO.h"
#include "store/KRMContactoMO.h"
#include "store/KRMContrladorMatrizConFotos.h"
#include "store/KRMResguardo.h"

#include "kit/core/Diagnostic.h"
#include "kit/ui/Application.h"
#include "kit/ui/Panels.h"
#include "kit/undo/UndoManager.h"

#include <QDir>
#include <QSettings>

#include <algorithm>

namespace {

void imprimir(const char* linea) {
    kit::writeDiagnostic(QString::fromLatin1(linea));
}

} // namespace

KRMInicialDB::KRMInicialDB(QObject* parent)
    : QObject(parent) {}

KRMInicialDB::~KRMInicialDB() = default;

void KRMInicialDB::iniciarAplicacion() {
    contarLanzamiento();
    crearDirectorios();

    kit::Error error;
    if (!matrizConfiguracion || !matrizConfiguracion->fetchWithRequest(nullptr, false, &error)) {
        imprimir("No pudo leer la matriz configuracion");
        // With no window the process would go on invisibly: say why and end.
        kit::ui::presentError(error);
        kit::ui::Application::endImmediately(EXIT_FAILURE);
        return;
    }

    recuperarFotos();

    bool hayConfiguracion = false;
    for (kit::data::Object* registro : matrizConfiguracion->arrangedObjects())
        hayConfiguracion = hayConfiguracion || dynamic_cast<KRMConfiguracionMO*>(registro);
    if (KRMDelegado* delegado = KRMDelegado::delegado(); delegado && hayConfiguracion) {
        delegado->asegurarPunteroFotos();
        // A repair, not a step of the user's: it is never offered for undo.
        delegado->managedObjectContext()->processPendingChanges();
    }
    if (hayConfiguracion)
        mostrarConsola();
    else
        mostrarBienvenida();

    if (KRMDelegado* delegado = KRMDelegado::delegado())
        delegado->managedObjectContext()->setUndoManager(new kit::undo::UndoManager);
}

qint64 KRMInicialDB::contarLanzamiento() {
    QSettings preferencias;
    const qint64 lanzamientos = preferencias.value("Lanzamientos", 0).toLongLong() + 1;
    preferencias.setValue("Lanzamientos", lanzamientos);
    return lanzamientos;
}

void KRMInicialDB::crearDirectorios() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado) return;
    const QString soporte = delegado->applicationSupportFolder();
    if (!KRMResguardo::existe(soporte) && !QDir().mkpath(soporte)) {
        imprimir("No pudo crear el directorio de applicationSupport");
        return;
    }
    const QString imagenes = soporte + QStringLiteral("/imagenes");
    if (!KRMResguardo::existe(imagenes) && !QDir().mkpath(imagenes))
        imprimir("No pudo crear el directorio de Imagenes");
}

// Photo files that a run put aside for a deletion it never saved come back to their records; the
// backups of this run take numbers past those left in the folder, never their names.
void KRMInicialDB::recuperarFotos() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado) return;
    const qint64 mayor = KRMResguardo::recuperarFotos(*delegado->managedObjectContext());
    delegado->setPunteroUndoImagenes(std::max(delegado->punteroUndoImagenes(), mayor));
}

void KRMInicialDB::mostrarBienvenida() {
    bienvenidaWCtr_ = std::make_unique<KRMBienvenidaWCtr>();
    bienvenidaWCtr_->inicialDB = this;
    bienvenidaWCtr_->showWindow();
}

void KRMInicialDB::mostrarConsola() {
    const std::pair<kit::controllers::ArrayController*, const char*> orden[] = {
        {matrizContactosMae, "nombreCompleto"},
        {matrizObrasMae, "nombre"},
        {matrizColeccionesMae, "nombre"},
        {matrizDisciplinaMae, "nombre"},
        {matrizTipoPagoMae, "nombre"},
        {matrizTipoImpuestoMae, "nombre"},
        {matrizFleteMae, "nombre"},
    };
    for (const auto& [matriz, clave] : orden)
        if (matriz) matriz->setSortDescriptors({kit::data::SortDescriptor{QString::fromLatin1(clave), true}});

    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado) return;
    if (kit::undo::UndoManager* deshacer = delegado->managedObjectContext()->undoManager())
        deshacer->removeAllActions();
    delegado->consolaWCtr()->showWindow();
}

kit::data::Object* KRMInicialDB::insertar(const QString& entidad) {
    return KRMDelegado::delegado()->managedObjectContext()->insertNewObject(entidad);
}

void KRMInicialDB::sembrarLista(kit::controllers::ArrayController* matriz, const QString& entidad,
                                const QStringList& nombres) {
    for (const QString& nombre : nombres) {
        kit::data::Object* registro = insertar(entidad);
        registro->setValue("nombre", nombre);
        if (matriz) matriz->addObject(registro);
    }
}

void KRMInicialDB::cargarDatosIniciales(bool esArtista, bool esGaleria) {
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado) return;
    delegado->managedObjectContext();

    kit::data::Object* configuracion = insertar("Configuracion");
    matrizConfiguracion->addObject(configuracion);
    matrizConfiguracion->setSelectionIndex(0);

    kit::data::Object* yo = nullptr;
    const auto tarjeta = agenda ? agenda->contactoYo() : std::nullopt;
    if (tarjeta && manejadorAgenda && manejadorAgenda->agenda) {
        manejadorAgenda->agenda->importarContacto(*tarjeta, manejadorAgenda->matrizContactos);
        matrizContactosMae->fetchWithRequest(nullptr, false, nullptr);
        matrizContactosMae->setSelectionIndex(0);
        const kit::data::ObjectList elegidos = matrizContactosMae->selectedObjects();
        yo = elegidos.isEmpty() ? nullptr : dynamic_cast<KRMContactoMO*>(elegidos.first());
    }
    // A card that could not be read again must not leave the store without an own contact.
    if (!yo) {
        yo = insertar("Contactos");
        yo->setValue("nombre", QStringLiteral("My first name"));
        yo->setValue("apellido", QStringLiteral("My last name"));
    }
    yo->setValue("artista", esArtista);
    yo->setValue("galeria", esGaleria);
    configuracion->setValue("soy_yo_rel", QVariant::fromValue<kit::data::Object*>(yo));

    matrizColeccionesMae->addObject(insertar("Colecciones"));
    sembrarLista(matrizDisciplinaMae, "Disciplina",
                 {"Painting", "Drawing", "Sculpture", "Photography", "Object", "Installation", "Digital Art",
                  "Printmaking", "Other"});
    sembrarLista(matrizTipoPagoMae, "Tipo_pago",
                 {"Cash", "American Express", "Visa", "Master Card", "Paypal", "Check", "Other"});

    kit::data::Object* impuesto = insertar("Tipo_impuesto");
    impuesto->setValue("nombre", QStringLiteral("Tax"));
    impuesto->setValue("default", true);
    matrizTipoImpuestoMae->addObject(impuesto);

    sembrarLista(matrizFleteMae, "Fletes", {"Federal Express", "UPS", "Other"});

    delegado->saveAction();
    mostrarConsola();
}
