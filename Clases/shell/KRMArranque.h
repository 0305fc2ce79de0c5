#pragma once

class KRMDelegado;
namespace kit::ui {
class Application;
}

// The program's set-up, shared by main and the tests: the bundle images, the record classes and the
// value transformers are registered, then the delegate takes the application and makes the objects
// of the main window file.
void prepararPrograma(kit::ui::Application& aplicacion, KRMDelegado& delegado);
