/*
 * Turns the three profession buttons into two flags and, when the window is left, passes them to
 * the object that seeds the store. Toggling a button and pressing exit both go through
 * leerBotones, so the flags are read afresh just before seeding.
 */
#include "shell/KRMBienvenidaWCtr.h"

#include "shell/KRMInicialDB.h"

KRMBienvenidaWCtr::KRMBienvenidaWCtr() = default;

KRMBienvenidaWCtr::~KRMBienvenidaWCtr() = default;

void KRMBienvenidaWCtr::connectForm() {
    artistaBtn = ui.artistaBtn;
    artDealerBtn = ui.artDealerBtn;
    ambosBtn = ui.ambosBtn;
    for (QAbstractButton* boton : {artistaBtn.data(), artDealerBtn.data(), ambosBtn.data()})
        connect(boton, &QAbstractButton::toggled, this, &KRMBienvenidaWCtr::elegirProfesion);
    connect(ui.salirBtn, &QPushButton::clicked, this, &KRMBienvenidaWCtr::salir);
}

// The checks are not exclusive branches: if several buttons were checked the last match would win,
// and if none is, the flags keep their earlier values.
void KRMBienvenidaWCtr::leerBotones() {
    if (ambosBtn->isChecked()) {
        esArtista_ = true;
        esGaleria_ = true;
    }
    if (artistaBtn->isChecked()) {
        esArtista_ = true;
        esGaleria_ = false;
    }
    if (artDealerBtn->isChecked()) {
        esArtista_ = false;
        esGaleria_ = true;
    }
}

void KRMBienvenidaWCtr::elegirProfesion() {
    leerBotones();
}

// The store is seeded once: a second press while the window closes must not seed it again.
void KRMBienvenidaWCtr::salir() {
    if (sembrado_) return;
    sembrado_ = true;
    leerBotones();
    if (inicialDB) inicialDB->cargarDatosIniciales(esArtista_, esGaleria_);
    close();
}
