#pragma once

#include "kit/ui/FormWindowController.h"

#include "ui_Consola.h"

#include <QPointer>

#include <memory>

class KRMContactosVCtr;
class KRMMuseoVCtr;
class KRMSeccionVCtr;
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
class KRMConsolaWCtr : public kit::ui::FormWindowController<Ui::Consola> {
    Q_OBJECT
public:
    KRMConsolaWCtr();
    ~KRMConsolaWCtr() override;

    // The sections, made on first use and kept.
    KRMSeccionVCtr* obrasVCtr();
    KRMSeccionVCtr* coleccionesVCtr();
    KRMContactosVCtr* contactosVCtr();
    KRMSeccionVCtr* concursosVCtr();
    KRMSeccionVCtr* muestrasVCtr();
    KRMSeccionVCtr* prensaVCtr();
    KRMSeccionVCtr* contratosVCtr();
    KRMSeccionVCtr* ventasVCtr();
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
    KRMSeccionVCtr* seccion(std::unique_ptr<KRMSeccionVCtr>& campo, const char* nombreNib);
    void mostrarSeccion(const QString& titulo, kit::ui::ViewController* controlador);
    void iluminarBoton(const QString& titulo);

    std::unique_ptr<KRMSeccionVCtr> obrasVCtr_, coleccionesVCtr_, concursosVCtr_, muestrasVCtr_, prensaVCtr_,
        contratosVCtr_, ventasVCtr_;
    std::unique_ptr<KRMContactosVCtr> contactosVCtr_;
    std::unique_ptr<KRMMuseoVCtr> museoVCtr_;
    QPointer<QToolBar> barraInstalada_;
};
