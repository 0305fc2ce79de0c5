/*
 * Gives a benchmark a private home and a launched program to measure. The environment is
 * redirected first, the caller then creates the Qt application, and the constructor launches on
 * top of it.
 */
#include "support/LaunchedStudio.h"

#include "shell/KRMArranque.h"
#include "shell/KRMBienvenidaWCtr.h"
#include "shell/KRMInicialDB.h"

#include "kit/ui/Panels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace bench_support {

void useHome(const QString& home) {
    for (const char* folder : {"data", "config", "cache", "tmp"})
        QDir().mkpath(home + '/' + folder);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + "/cache"));
    qputenv("TMPDIR", QFile::encodeName(home + "/tmp"));
    // Qt reads this while constructing the GUI application; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

void nameApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Veltrosa"));
    QCoreApplication::setApplicationName(QStringLiteral("Quirelo"));
}

LaunchedStudio::LaunchedStudio() {
    nameApplication();
    // Installed before the launch, so panels raised during it already meet nobody_.
    kit::ui::setAnswerer(&nobody_);
    prepararPrograma(application_, delegado_);
    delegado_.applicationDidFinishLaunching();
    if (KRMBienvenidaWCtr* welcome = delegado_.inicialDB()->bienvenidaWCtr()) welcome->salir();
}

LaunchedStudio::~LaunchedStudio() {
    // Members die in reverse order, delegado_ first, so both pointers are cleared while their
    // targets still exist.
    application_.setDelegate(nullptr);
    kit::ui::setAnswerer(nullptr);
}

} // namespace bench_support
