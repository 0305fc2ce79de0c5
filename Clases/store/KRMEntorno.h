#pragma once

#include <QImage>
#include <QString>

// What the records need of the running program: the data folder, the record counters, the units of
// the settings record and the placeholder picture. The shell hands one to the records at start
// (the application's delegate is it); without one, records have no photo files and no counters.
class KRMEntorno {
public:
    virtual ~KRMEntorno();

    // The one the records use now, or null.
    static KRMEntorno* actual();
    // Makes entorno the one the records use; null clears it.
    static void setActual(KRMEntorno* entorno);

    virtual QString applicationSupportFolder() = 0;
    // The private folder of the photo backups that undo brings back: inside the data folder, so
    // that a move is a rename and the backups outlive a reboot.
    virtual QString carpetaResguardos();
    virtual qint64 nuevoPunteroFotos() = 0;
    virtual qint64 nuevoPunteroObras() = 0;
    virtual qint64 nuevoPunteroUndoImagenes() = 0;
    virtual QString unidadMedida() const = 0;
    virtual QString unidadPeso() const = 0;
    // The picture shown where a record has no photo.
    virtual QImage imagenNoFoto() const = 0;
};
