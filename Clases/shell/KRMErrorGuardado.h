#pragma once

#include "kit/core/Error.h"
#include "kit/ui/Alert.h"

#include <QString>

class QWidget;

// A failed save told in plain words: what failed and what the user can do about it, with the
// store's own text kept as the alert's detail. Errors that are not a failed save are shown as they
// come.
class KRMErrorGuardado {
public:
    // `carpetaDatos` is the data folder, named where the user must look at it.
    static kit::ui::Alert alerta(const kit::Error& error, const QString& carpetaDatos);
    static void presentar(const kit::Error& error, const QString& carpetaDatos, QWidget* ventana = nullptr);
};
