#include "BuildSettings.h"
#include "shell/KRMArranque.h"
#include "shell/KRMDelegado.h"

#include "kit/ui/Application.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrosa"));
    QApplication::setApplicationName(QStringLiteral("Quirelo"));
    QApplication::setApplicationVersion(QString::fromLatin1(build::version));

    kit::ui::Application aplicacion;
    KRMDelegado delegado;
    prepararPrograma(aplicacion, delegado);
    return aplicacion.exec();
}
