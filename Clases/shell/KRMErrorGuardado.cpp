/*
 * Turns an error into an alert and shows it. A failed save is recognised by its domain and code,
 * then its reason text is matched against a table of SQLite messages to choose a plain explanation
 * and a remedy. Other errors keep their own description and reason, and a save failure with no
 * match keeps its description as the headline.
 */
#include "shell/KRMErrorGuardado.h"

#include "kit/data/Store.h"
#include "kit/ui/Panels.h"

#include <QCoreApplication>
#include <QDir>

#include <sqlite3.h>

namespace {

struct Causa {
    // Codes listed together share one explanation, so SQLITE_BUSY and SQLITE_LOCKED give the same
    // advice.
    std::initializer_list<int> codigos; // SQLite's result codes, whose texts the store reports
    const char* porque;
    const char* remedio; // "%1": the data folder
};

const Causa kCausas[] = {
    {{SQLITE_FULL},
     "The changes could not be saved because the disk is full.",
     "Free some space and save again."},
    {{SQLITE_IOERR},
     "The changes could not be saved because the disk could not be written.",
     "Check that the disk holding your data is connected and working, then save again."},
    {{SQLITE_READONLY, SQLITE_PERM},
     "The changes could not be saved because the data file cannot be written.",
     "Make sure you may write to the folder “%1”, then save again."},
    {{SQLITE_BUSY, SQLITE_LOCKED},
     "The changes could not be saved because another program is using the data file.",
     "Close the other program, or the other copy of Quirelo, and save again."},
    {{SQLITE_CANTOPEN},
     "The changes could not be saved because the data file could not be opened.",
     "Check that the folder “%1” is still there, then save again."},
    {{SQLITE_CORRUPT, SQLITE_NOTADB},
     "The changes could not be saved because the data file is damaged.",
     "Quit Quirelo and put back the data file from your latest backup."},
    {{SQLITE_NOMEM},
     "The changes could not be saved because there is not enough memory.",
     "Close other programs and save again."},
};

// Looks the text up when the alert is built, so the table can hold plain source strings from
// before any translator is installed.
QString tr(const char* texto) {
    return QCoreApplication::translate("KRMErrorGuardado", texto);
}

// The cause whose SQLite text the store gave as the reason of the failure.
const Causa* causaDe(const QString& razon) {
    // Only the start of the reason has to match, so text the store adds after SQLite's message
    // does no harm. The first match in table order wins.
    for (const Causa& causa : kCausas)
        for (int codigo : causa.codigos)
            if (razon.startsWith(QString::fromUtf8(sqlite3_errstr(codigo)))) return &causa;
    return nullptr;
}

} // namespace

kit::ui::Alert KRMErrorGuardado::alerta(const kit::Error& error, const QString& carpetaDatos) {
    kit::ui::Alert alerta;
    alerta.style = kit::ui::Alert::Style::Critical;
    alerta.messageText = error.description;
    alerta.informativeText = error.reason;
    // Both are compared because a code has meaning only within its domain.
    const bool guardado = error.domain == QLatin1String(kit::data::Store::errorDomain) &&
                          error.code == kit::data::Store::SaveFailed;
    if (!guardado) return alerta;

    alerta.detailedText = error.reason;
    if (const Causa* causa = causaDe(error.reason)) {
        alerta.messageText = tr(causa->porque);
        const QString remedio = tr(causa->remedio);
        // QString::arg warns when there is no marker to replace, and some remedies, such as the
        // one for a full disk, name no folder.
        alerta.informativeText = remedio.contains(QLatin1String("%1"))
                                     ? remedio.arg(QDir::toNativeSeparators(carpetaDatos))
                                     : remedio;
    } else {
        // The changes stay in the program, so another try may well succeed.
        alerta.informativeText = tr("Your changes are still here. Try saving again.");
    }
    return alerta;
}

void KRMErrorGuardado::presentar(const kit::Error& error, const QString& carpetaDatos, QWidget* ventana) {
    kit::ui::runAlert(alerta(error, carpetaDatos), ventana);
}
