/*
 * Deletes the section's view, but only if it was loaded.
 */
#include "shell/KRMVistaPrimero.h"

#include "kit/ui/ViewController.h"

KRMVistaPrimero::~KRMVistaPrimero() {
    if (seccion_->isViewLoaded()) delete seccion_->view();
}
