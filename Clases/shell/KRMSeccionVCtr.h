#pragma once

#include "kit/bind/ControllerModel.h"
#include "kit/ui/ViewController.h"

#include <QVariant>

namespace kit::controllers {
class ArrayController;
}

// A section of the console whose own controller has not been written yet: the view of its form
// name, empty, with an empty toolbar.
class KRMSeccionVCtr : public kit::ui::ViewController {
    Q_OBJECT
public:
    explicit KRMSeccionVCtr(const QString& nombreNib, QObject* parent = nullptr);

    QString nombreNib() const { return nombreNib_; }

protected:
    QWidget* loadView() override;

    // A table column that shows the value at the key path and is edited in the section's form.
    static kit::bind::Column columnaDeLectura(const QString& titulo, const QString& ruta,
                                              kit::bind::Options opciones = {});
    // The key path of the attribute in a controller's selection: "selection.<clave>".
    static QString enSeleccion(const char* clave);
    // The table data of a section's list: the arranged count, and the arranged record of a row
    // (nothing for a row outside them).
    static int filasDe(const kit::controllers::ArrayController* matriz);
    static QVariant registroEnFila(const kit::controllers::ArrayController* matriz, int fila);

private:
    QString nombreNib_;
};
