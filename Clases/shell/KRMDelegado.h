#pragma once

#include "kit/controllers/ArrayController.h"
#include "kit/data/Context.h"
#include "kit/data/Model.h"
#include "kit/ui/Application.h"
#include "store/KRMEntorno.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class KRMActualizadorWCtr;
class KRMAgenda;
class KRMConsolaWCtr;
class KRMContactoMO;
class KRMContrladorMatrizConFotos;
class KRMEditorWCtr;
class KRMInicialDB;
class KRMManejadorAgenda;
class KRMPreferenciasWCtr;
class KRMTema;
class QMainWindow;
class QMenuBar;
class QAction;
namespace kit::ui {
class WindowController;
}
namespace kit::undo {
class UndoManager;
}

// The application's delegate: the hub through which every part of the program reaches what is
// shared: the store, the application-wide controllers, the own contact, the settings record, the
// theme, the window controllers and the record counters.
class KRMDelegado : public QObject, public kit::ui::ApplicationDelegate, public KRMEntorno {
    Q_OBJECT
public:
    KRMDelegado();
    ~KRMDelegado() override;

    // The application's delegate when it is a KRMDelegado, otherwise null.
    static KRMDelegado* delegado();

    // Makes what the main window file would: the start-up object, the address-book objects and the
    // application-wide controllers bound to the context, with their outlets connected.
    void cargarNibPrincipal();
    // The main menu, for the console window: File, Edit (Undo/Redo named by the undo manager), Window,
    // Help.
    void instalarMenus(QMainWindow* ventana);
    // Adds what every window's menu bar offers to the window's own menus ("menuArchivo",
    // "menuEdicion", made when missing): Quit, Preferences…, the Window and Help menus.
    void completarMenus(QMenuBar* barra);

    // Application-wide controllers.
    KRMContrladorMatrizConFotos* matrizConfiguracion() const;
    KRMContrladorMatrizConFotos* matrizYo() const;
    KRMContrladorMatrizConFotos* matrizObrasMae() const;
    KRMContrladorMatrizConFotos* matrizColeccionesMae() const;
    kit::controllers::ArrayController* matrizDisciplinasMae() const { return matrizDisciplinasMae_; }
    kit::controllers::ArrayController* matrizTipoPagoMae() const { return matrizTipoPagoMae_; }
    kit::controllers::ArrayController* matrizTipoImpuestosMae() const { return matrizTipoImpuestosMae_; }
    kit::controllers::ArrayController* matrizFletesMae() const { return matrizFletesMae_; }
    KRMContrladorMatrizConFotos* matrizContactosMae() const;
    KRMContrladorMatrizConFotos* matrizArtistasMae() const;
    kit::controllers::ArrayController* matrizConcursosMae() const { return matrizConcursosMae_; }
    kit::controllers::ArrayController* matrizPrensaMae() const { return matrizPrensaMae_; }
    kit::controllers::ArrayController* matrizMuestrasEncMae() const { return matrizMuestrasEncMae_; }
    KRMInicialDB* inicialDB() const;
    KRMAgenda* agenda() const;
    KRMManejadorAgenda* manejadorAgenda() const;
    KRMTema* tema() const { return tema_.get(); }

    // Window controllers, made on first use and kept.
    KRMConsolaWCtr* consolaWCtr();
    kit::ui::WindowController* certificadosWCtr();
    void setConsolaWCtr(KRMConsolaWCtr* consola);
    KRMActualizadorWCtr* actualizadorWCtr();
    void setActualizadorWCtr(KRMActualizadorWCtr* actualizador);
    KRMPreferenciasWCtr* preferenciasWCtr();
    void setPreferenciasWCtr(KRMPreferenciasWCtr* preferencias);
    // The photo editor, one for every photo well of the program.
    KRMEditorWCtr* editorWCtr();
    // A photo well asked for the editor: its window comes to the front on the first selected record
    // of `matriz`.
    void abrirEditor(KRMContrladorMatrizConFotos* matriz, QObject* sender);

    // The running version ("CFBundleShortVersionString" of the bundle).
    QString versionCadena() const;

    // Settings accessors (KRMDelegado+Settings.cpp).
    QString unidadMedida() const override;
    QString unidadPeso() const override;
    KRMContactoMO* registroSoyYo() const;
    qint64 nuevoPunteroFotos() override;
    qint64 nuevoPunteroObras() override;
    // The photo counter is made at least the largest record number in the store and `minimo`, so
    // that no new record shares the photo files of an existing one.
    void asegurarPunteroFotos(qint64 minimo = 0);
    qint64 nuevoPunteroUndoImagenes() override;
    qint64 punteroUndoImagenes() const { return punteroUndoImagenes_; }
    void setPunteroUndoImagenes(qint64 puntero) { punteroUndoImagenes_ = puntero; }

    // The store stack (KRMDelegado+Store.cpp).
    QString applicationDocumentsDirectory();
    QString applicationSupportFolder() override;
    std::shared_ptr<const kit::data::Model> managedObjectModel();
    kit::data::Store* persistentStoreCoordinator();
    kit::data::Context* managedObjectContext();
    void saveAction();
    kit::undo::UndoManager* windowWillReturnUndoManager();
    // The records of the store could not be read: the user quits, or moves the store aside (as
    // when it cannot be opened) and goes on with a new, empty one, read already. True then.
    bool ofrecerAlmacenNuevoTrasLectura(const kit::Error& error);

    QImage imagenNoFoto() const override;

    // kit::ui::ApplicationDelegate
    void applicationDidFinishLaunching() override;
    void applicationWillTerminate() override;
    kit::ui::TerminateReply applicationShouldTerminate() override;
    bool applicationShouldTerminateAfterLastWindowClosed() override;
    void applicationDidCancelTermination() override;

    // Another launch asked for this copy: its console, or the welcome window of a first run, comes
    // to the front.
    void traerAlFrente();

    // Menu actions.
    void abrirVentanaConsola();
    void abrirVentanaPreferencias();
    void abrirVentanaActualizador();
    void abrirVentanaCuentenos();
    void irAQuireloWebPage();
    void irAFacebook();

private:
    void crearControladores();
    void actualizarAcciones();
    void abrirPaginaWeb(const QString& direccion, const QString& sinNavegador);
    void mostrarVentanaCtr(kit::ui::WindowController* controlador);
    qint64 siguientePuntero(const QString& atributo);
    QString textoDeConfiguracion(const QString& atributo) const;
    kit::data::Object* registroConfiguracion() const;
    [[noreturn]] void terminarConError(const kit::Error& error);
    bool crearCoordinador();
    // Says in plain words why the store cannot be opened and, when that can help, offers to move
    // it aside (kept, never deleted) for a new one. True when it was moved; false when the user
    // quits or the move failed (also said).
    bool ofrecerAlmacenNuevo(const QString& almacen, const kit::Error& error);
    // A log that is not the store's own lies beside it: the user opens the store without it (the log
    // is moved aside, kept) or quits. True when the log was moved aside.
    bool ofrecerAbrirSinRegistro(const QString& almacen);
    static QString nombreApartado(const QString& almacen);

    QPointer<KRMContrladorMatrizConFotos> matrizConfiguracion_;
    QPointer<KRMContrladorMatrizConFotos> matrizYo_;
    QPointer<KRMContrladorMatrizConFotos> matrizObrasMae_;
    QPointer<KRMContrladorMatrizConFotos> matrizColeccionesMae_;
    QPointer<kit::controllers::ArrayController> matrizDisciplinasMae_;
    QPointer<kit::controllers::ArrayController> matrizTipoPagoMae_;
    QPointer<kit::controllers::ArrayController> matrizTipoImpuestosMae_;
    QPointer<kit::controllers::ArrayController> matrizFletesMae_;
    QPointer<KRMContrladorMatrizConFotos> matrizContactosMae_;
    QPointer<KRMContrladorMatrizConFotos> matrizArtistasMae_;
    QPointer<kit::controllers::ArrayController> matrizConcursosMae_;
    QPointer<kit::controllers::ArrayController> matrizPrensaMae_;
    QPointer<kit::controllers::ArrayController> matrizMuestrasEncMae_;
    QPointer<KRMInicialDB> inicialDB_;
    QPointer<KRMAgenda> agenda_;
    QPointer<KRMManejadorAgenda> manejadorAgenda_;
    std::unique_ptr<KRMTema> tema_;
    qint64 punteroUndoImagenes_ = 0;

    QString applicationDocumentsDirectory_;
    std::shared_ptr<const kit::data::Model> managedObjectModel_;
    std::unique_ptr<kit::data::Context> managedObjectContext_;

    // What the main window file owns: the controllers and objects the outlets above point to.
    std::unique_ptr<QObject> nib_;
    QList<QPointer<QAction>> accionesConConfiguracion_;

    // Declared last, so destroyed first: windows go before the context and controllers they show.
    std::unique_ptr<KRMConsolaWCtr> consolaWCtr_;
    std::unique_ptr<kit::ui::WindowController> certificadosWCtr_;
    std::unique_ptr<KRMActualizadorWCtr> actualizadorWCtr_;
    std::unique_ptr<KRMPreferenciasWCtr> preferenciasWCtr_;
    std::unique_ptr<KRMEditorWCtr> editorWCtr_;
};
