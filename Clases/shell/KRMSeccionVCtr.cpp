#include "shell/KRMSeccionVCtr.h"

#include <QToolBar>
#include <QWidget>

KRMSeccionVCtr::KRMSeccionVCtr(const QString& nombreNib, QObject* parent)
    : kit::ui::ViewController(parent)
    , nombreNib_(nombreNib) {}

QWidget* KRMSeccionVCtr::loadView() {
    auto* vista = new QWidget;
    vista->setObjectName(nombreNib_);
    auto* barraTool = new QToolBar;
    barraTool->setObjectName(nombreNib_ + QStringLiteral("Toolbar"));
    barraTool->setMovable(false);
    setToolbar(barraTool);
    return vista;
}
