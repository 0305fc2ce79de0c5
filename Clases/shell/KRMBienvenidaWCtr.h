#pragma once

#include "kit/ui/WindowController.h"

#include <QPointer>

#include <memory>

class KRMInicialDB;
class QAbstractButton;
namespace Ui {
class Bienvenida;
}

// The first-run welcome window: is the user an artist, an art dealer, or both?
class KRMBienvenidaWCtr : public kit::ui::WindowController {
    Q_OBJECT
public:
    KRMBienvenidaWCtr();
    ~KRMBienvenidaWCtr() override;

    void elegirProfesion();
    void salir();

    bool esArtista() const { return esArtista_; }
    bool esGaleria() const { return esGaleria_; }

    QPointer<QAbstractButton> artistaBtn, artDealerBtn, ambosBtn;
    QPointer<KRMInicialDB> inicialDB;

protected:
    QWidget* loadWindow() override;
    void windowDidLoad() override;

private:
    void leerBotones();

    std::unique_ptr<Ui::Bienvenida> ui_;
    bool esArtista_ = true;
    bool esGaleria_ = false;
    bool sembrado_ = false;
};
