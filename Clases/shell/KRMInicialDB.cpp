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

// Reads the graph of the store. A store that cannot be read is offered, as one that cannot be
// opened is, to be moved aside for a new one: false when that happened (the new store is read).
// Quitting ends the program.
bool leerRegistros(kit::data::Context* contexto) {
    kit::Error error;
    if (contexto->loadStore(&error)) return true;
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (delegado && delegado->ofrecerAlmacenNuevoTrasLectura(error)) return false;
    kit::ui::Application::endImmediately(EXIT_FAILURE);
    return false;
}

} // namespace

KRMInicialDB::KRMInicialDB(QObject* parent)
    : QObject(parent) {}

KRMInicialDB::~KRMInicialDB() = default;

void KRMInicialDB::iniciarAplicacion() {
    contarLanzamiento();
    crearDirectorios();

    // A store with settings opens the console first and is read behind it (mostrarConsola); any other
    // is read now, for the welcome window.
    KRMDelegado* delegado = KRMDelegado::delegado();
    kit::data::Context* contexto = delegado ? delegado->managedObjectContext() : nullptr;
    if (matrizConfiguracion && contexto && contexto->isLoadPending()) {
        // A store moved aside for a new one goes on below as a first run.
        if (contexto->storedCount(QStringLiteral("Configuracion")) > 0) {
            if (mostrarConsola()) {
                repararRegistros(true);
                contexto->setUndoManager(new kit::undo::UndoManager);
                return;
            }
        } else {
            leerRegistros(contexto);
        }
    }

    kit::Error error;
    if (!matrizConfiguracion || !matrizConfiguracion->fetchWithRequest(nullptr, false, &error)) {
        kit::writeDiagnostic(QStringLiteral("No pudo leer la matriz configuracion"));
        // With no window the process would go on invisibly: say why and end.
        kit::ui::presentError(error);
        kit::ui::Application::endImmediately(EXIT_FAILURE);
        return;
    }

    bool hayConfiguracion = false;
    for (kit::data::Object* registro : matrizConfiguracion->arrangedObjects())
        hayConfiguracion = hayConfiguracion || dynamic_cast<KRMConfiguracionMO*>(registro);
    // A store that holds records is no first run, whatever became of its settings: the welcome's
    // seeding would add a second studio to it.
    const bool reponer = !hayConfiguracion && contexto && tieneRegistros(*contexto);
    if (reponer) {
        reponerConfiguracion();
        hayConfiguracion = true;
    }
    repararRegistros(hayConfiguracion);
    // Saved once the photos are put right: a save tells the repair the photos are the saved ones.
    if (reponer) delegado->saveAction();
    if (hayConfiguracion)
        mostrarConsola();
    else
        mostrarBienvenida();

    if (delegado) delegado->managedObjectContext()->setUndoManager(new kit::undo::UndoManager);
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
        kit::writeDiagnostic(QStringLiteral("No pudo crear el directorio de applicationSupport"));
        return;
    }
    const QString imagenes = soporte + QStringLiteral("/imagenes");
    if (!KRMResguardo::existe(imagenes) && !QDir().mkpath(imagenes))
        kit::writeDiagnostic(QStringLiteral("No pudo crear el directorio de Imagenes"));
}

// Once the records are read: what a run that ended badly may have left behind is put right. Every
// record's photo files are those of its last save again; the backups of this run take numbers past
// those left in the folder, and new records take numbers past every photo file found, so that none
// shows another's photo.
void KRMInicialDB::repararRegistros(bool hayConfiguracion) {
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado) return;
    const KRMResguardo::Recuperacion recuperacion =
        KRMResguardo::recuperarFotos(*delegado->managedObjectContext());
    delegado->setPunteroUndoImagenes(std::max(delegado->punteroUndoImagenes(), recuperacion.mayorResguardo));
    if (!hayConfiguracion) return;
    delegado->asegurarPunteroFotos(recuperacion.mayorFoto);
    // A repair, not a step of the user's: it is never offered for undo.
    delegado->managedObjectContext()->processPendingChanges();
}

bool KRMInicialDB::tieneRegistros(const kit::data::Context& contexto) {
    for (const auto& entidad : contexto.model().entities())
        if (entidad->name != QLatin1String("Configuracion") && !contexto.objects(entidad->name).isEmpty())
            return true;
    return false;
}

// A new settings record in place of the lost one, with counters past what the records hold. The own
// contact is not guessed: the link is left for the user to make.
void KRMInicialDB::reponerConfiguracion() {
    KRMDelegado* delegado = KRMDelegado::delegado();
    if (!delegado) return;
    kit::data::Context* contexto = delegado->managedObjectContext();
    kit::data::Object* configuracion = insertar("Configuracion");
    matrizConfiguracion->addObject(configuracion);
    matrizConfiguracion->setSelectionIndex(0);
    qint64 mayorObra = 0;
    for (kit::data::Object* obra : contexto->objects(QStringLiteral("Obras")))
        mayorObra = std::max(mayorObra, obra->value("codigoNumerico").toLongLong());
    configuracion->setValue("punteroObras", mayorObra);
    delegado->asegurarPunteroFotos();
    kit::writeDiagnostic(QStringLiteral("No habia registro de configuracion: se creo uno nuevo"));
}

void KRMInicialDB::mostrarBienvenida() {
    bienvenidaWCtr_ = std::make_unique<KRMBienvenidaWCtr>();
    bienvenidaWCtr_->inicialDB = this;
    bienvenidaWCtr_->showWindow();
}

bool KRMInicialDB::mostrarConsola() {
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
    if (!delegado) return true;
    kit::data::Context* contexto = delegado->managedObjectContext();
    if (kit::undo::UndoManager* deshacer = contexto->undoManager()) deshacer->removeAllActions();
    // The console shows, and says it is reading, before the records are read.
    KRMConsolaWCtr* consola = delegado->consolaWCtr();
    const bool leer = contexto->isLoadPending();
    if (leer) consola->setCargando(true);
    consola->showWindow();
    if (!leer) return true;
    consola->esperarPrimeraPintura();
    const bool leidos = leerRegistros(contexto);
    consola->setCargando(false);
    // The new store has no settings yet: the welcome comes first.
    if (!leidos) consola->window()->hide();
    return leidos;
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
