#include "format/KRMColoresLabel.h"

#include <QGuiApplication>
#include <QPalette>

namespace KRMColoresLabel {

QColor alerta() {
    return QColor(255, 59, 48);
}

QColor secundario() {
    // The text colour at half strength follows a dark palette as well as a light one.
    QColor color = QGuiApplication::palette().color(QPalette::WindowText);
    color.setAlphaF(0.5f);
    return color;
}

} // namespace KRMColoresLabel
