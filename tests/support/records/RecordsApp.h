#pragma once

#include "store/KRMEntorno.h"

#include "kit/data/Context.h"

#include <QImage>
#include <QString>

#include <memory>

namespace testing_support {

// The record layer as the program sets it up, without any window: the record classes and value
// transformers registered, a store in the test's data folder with its context and undo manager, and
// an environment that hands out folders, counters and units as the running program does.
class RecordsApp : public KRMEntorno {
public:
    RecordsApp();
    ~RecordsApp() override;

    kit::data::Context& context() { return *context_; }
    // Ends the current event, as the event loop does before it waits: the undo group closes.
    void endEvent();

    QString applicationSupportFolder() override;
    qint64 nuevoPunteroFotos() override { return ++punteroFotos_; }
    qint64 nuevoPunteroObras() override { return ++punteroObras_; }
    qint64 nuevoPunteroUndoImagenes() override { return ++punteroUndoImagenes_; }
    QString unidadMedida() const override { return QStringLiteral("cm"); }
    QString unidadPeso() const override { return QStringLiteral("kg"); }
    QImage imagenNoFoto() const override { return noFoto_; }

private:
    std::unique_ptr<kit::data::Context> context_;
    QImage noFoto_;
    qint64 punteroFotos_ = 0;
    qint64 punteroObras_ = 0;
    qint64 punteroUndoImagenes_ = 0;
};

} // namespace testing_support
