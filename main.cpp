/*
 * Starts the program. The organization and application names come first because
 * default-constructed QSettings objects find their storage by them; then the single-copy guard is
 * taken, and only with it held is the program prepared and the event loop entered.
 */
#include "BuildSettings.h"
#include "shell/KRMArranque.h"
#include "shell/KRMDelegado.h"
#include "shell/KRMUnicaCopia.h"

#include "kit/ui/Application.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrosa"));
    QApplication::setApplicationName(QStringLiteral("Quirelo"));
    QApplication::setApplicationVersion(QString::fromLatin1(build::version));

    kit::ui::Application aplicacion;
    KRMDelegado delegado;
    // A second launch brings the running copy forward and ends here.
    const auto unicaCopia = KRMUnicaCopia::tomar(delegado);
    if (!unicaCopia) return EXIT_SUCCESS;
    prepararPrograma(aplicacion, delegado);
    return aplicacion.exec();
}
