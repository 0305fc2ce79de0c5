#include "BuildSettings.h"
#include "format/TransformadoresDeValor.h"
#include "shell/KRMBundle.h"
#include "shell/KRMDelegado.h"
#include "shell/KRMTema.h"
#include "store/ClasesDeRegistro.h"

#include "kit/ui/Application.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrosa"));
    QApplication::setApplicationName(QStringLiteral("Quirelo"));
    QApplication::setApplicationVersion(QString::fromLatin1(build::version));
    KRMBundle::cargarImagenes();
    registrarClasesDeRegistro();
    registrarTransformadoresDeValor();

    kit::ui::Application aplicacion;

    KRMDelegado delegado;
    aplicacion.setDelegate(&delegado);
    delegado.cargarNibPrincipal();
    return aplicacion.exec();
}
