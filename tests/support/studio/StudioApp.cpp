/*
 * Starts the program's application and delegate objects for a test, and drives the first-run
 * welcome window by clicking its buttons.
 */
#include "StudioApp.h"

#include "shell/KRMArranque.h"
#include "shell/KRMBienvenidaWCtr.h"
#include "shell/KRMInicialDB.h"

#include "kit/undo/UndoManager.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>

namespace testing_support {

StudioApp::StudioApp()
    : application_(std::make_unique<kit::ui::Application>())
    , delegado_(std::make_unique<KRMDelegado>()) {
    prepararPrograma(*application_, *delegado_);
}

StudioApp::~StudioApp() {
    // Detached first, so the application isn't left pointing at a destroyed delegate.
    application_->setDelegate(nullptr);
    delegado_.reset();
}

void StudioApp::launch() {
    delegado_->applicationDidFinishLaunching();
}

void StudioApp::launchAndSeed(bool artista, bool galeria) {
    launch();
    KRMBienvenidaWCtr* bienvenida = delegado_->inicialDB()->bienvenidaWCtr();
    // Without a welcome window there is nothing to answer.
    if (!bienvenida) return;
    QWidget* ventana = bienvenida->window();
    // Both flags give ambosBtn, galeria alone gives artDealerBtn; anything else, even both false,
    // gives artistaBtn.
    const char* boton = artista && galeria ? "ambosBtn" : galeria ? "artDealerBtn" : "artistaBtn";
    ventana->findChild<QAbstractButton*>(boton)->click();
    ventana->findChild<QPushButton*>("salirBtn")->click();
}

void StudioApp::endEvent() {
    if (kit::undo::UndoManager* deshacer = context().undoManager()) deshacer->closeEventGroup();
}

} // namespace testing_support
