/*
 * Holds the answer to the profession question as two flags that stay readable after the buttons
 * are read. The inicialDB pointer is guarded and not owned; it must be set before salir for the
 * seeding to happen.
 */
#pragma once

#include "kit/ui/FormWindowController.h"

#include "ui_Bienvenida.h"

#include <QPointer>

class KRMInicialDB;
class QAbstractButton;

// The first-run welcome window: is the user an artist, an art dealer, or both?
class KRMBienvenidaWCtr : public kit::ui::FormWindowController<Ui::Bienvenida> {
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
    void connectForm() override;

private:
    void leerBotones();

    // Before a button is read, the answer is artist only.
    bool esArtista_ = true;
    bool esGaleria_ = false;
    bool sembrado_ = false;
};
