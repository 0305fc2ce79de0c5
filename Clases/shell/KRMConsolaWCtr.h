#pragma once

#include "VCtr/KRMColeccionesVCtr.h"
#include "VCtr/KRMConcursosVCtr.h"
#include "VCtr/KRMContratosVCtr.h"
#include "VCtr/KRMMuestrasVCtr.h"
#include "VCtr/KRMObrasVCtr.h"
#include "VCtr/KRMPrensaVCtr.h"
#include "kit/ui/FormWindowController.h"

#include "ui_Consola.h"

#include <QPointer>

#include <memory>

class KRMContactosVCtr;
class KRMMuseoVCtr;
class KRMVentasVCtr;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolBar;
class QPushButton;
namespace kit::ui {
class ViewController;
}
namespace kit::undo {
class UndoManager;
}

// The console, the main window: a dark sidebar with the section buttons and a stack that shows one
// section at a time with its own toolbar.
class KRMDelegado;

class KRMConsolaWCtr : public kit::ui::FormWindowController<Ui::Consola> {
    Q_OBJECT
public:
    explicit KRMConsolaWCtr(KRMDelegado& programa);
    ~KRMConsolaWCtr() override;

    // The sections, made on first use and kept.
    KRMObrasVCtr* obrasVCtr();
    KRMColeccionesVCtr* coleccionesVCtr();
    KRMContactosVCtr* contactosVCtr();
    KRMConcursosVCtr* concursosVCtr();
    KRMMuestrasVCtr* muestrasVCtr();
    KRMPrensaVCtr* prensaVCtr();
    KRMContratosVCtr* contratosVCtr();
    KRMVentasVCtr* ventasVCtr();
    KRMMuseoVCtr* museoVCtr();

    kit::undo::UndoManager* windowWillReturnUndoManager();
    void mostrarObras();
    void mostrarColecciones();
    void mostrarContactos();
    void mostrarConcursos();
    void mostrarMuestras();
    void mostrarPrensa();
    void mostrarContratos();
    void mostrarVentas();
    void mostrarMuseo();
    void mostrarCuentenos();
    static KRMConsolaWCtr* consolaEnDelegado();
    void dispararAutoupdate();

    // While the store's records are read: the window says so and its sections cannot be used.
    void setCargando(bool cargando);
    bool cargando() const { return cargandoLb_ != nullptr; }
    // Returns once the shown window has painted (or could not be within a moment).
    void esperarPrimeraPintura();

    // Outlets.
    QPointer<QFrame> barraLateral;
    QPointer<QStackedWidget> pila;
    QPointer<QLabel> tituloBarraLateralLb;
    QPointer<QPushButton> obrasBtn, coleccionesBtn, contactosBtn, concursosBtn, muestrasBtn, prensaBtn,
        contratosBtn, ventasBtn;

protected:
    void connectForm() override;
    void windowDidLoad() override;

private:
    void mostrarSeccion(const QString& titulo, kit::ui::ViewController* controlador);
    void iluminarBoton(const QString& titulo);
    void medirSoloSeccionVisible();
    int alturaBarra();

    // The program every section works in, handed to each when it is made.
    KRMDelegado& programa_;
    std::unique_ptr<KRMObrasVCtr> obrasVCtr_;
    std::unique_ptr<KRMColeccionesVCtr> coleccionesVCtr_;
    std::unique_ptr<KRMConcursosVCtr> concursosVCtr_;
    std::unique_ptr<KRMMuestrasVCtr> muestrasVCtr_;
    std::unique_ptr<KRMPrensaVCtr> prensaVCtr_;
    std::unique_ptr<KRMContratosVCtr> contratosVCtr_;
    std::unique_ptr<KRMVentasVCtr> ventasVCtr_;
    std::unique_ptr<KRMContactosVCtr> contactosVCtr_;
    std::unique_ptr<KRMMuseoVCtr> museoVCtr_;
    QPointer<QToolBar> barraInstalada_;
    QPointer<QLabel> cargandoLb_;
    QPointer<QWidget> seccionAntesDeCargar_;
    int alturaBarra_ = 0;
};
