/*
 * Builds the record layer for a test: registers classes and transformers, loads the model from the
 * resources, opens the store, then installs itself as the current KRMEntorno.
 */
#include "RecordsApp.h"

#include "format/TransformadoresDeValor.h"
#include "store/ClasesDeRegistro.h"

#include "kit/data/Model.h"
#include "kit/undo/UndoManager.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The model is a resource of the records library; Q_INIT_RESOURCE must stand outside any namespace.
static void cargarModelo() {
    // Needed when the library is linked statically, where the linker may drop resources that
    // nothing refers to.
    Q_INIT_RESOURCE(resources);
}

namespace testing_support {

RecordsApp::RecordsApp()
    : noFoto_(64, 64, QImage::Format_RGB32) {
    cargarModelo();
    registrarClasesDeRegistro();
    registrarTransformadoresDeValor();
    noFoto_.fill(Qt::lightGray);

    const QString carpeta = applicationSupportFolder();
    // Also creates the parent folder, where the store file goes.
    QDir().mkpath(carpeta + QStringLiteral("/imagenes"));
    auto model = kit::data::Model::load(QStringLiteral(":/Quirelo_DataModel.json"));
    EXPECT_TRUE(model);
    context_ = std::make_unique<kit::data::Context>(model);
    kit::Error error;
    EXPECT_TRUE(context_->addStore(carpeta + QStringLiteral("/Quirelo.krmrdb"), &error))
        << error.description.toStdString();
    KRMEntorno::setActual(this);
}

RecordsApp::~RecordsApp() {
    // Released here, while this object's overrides and noFoto_ still exist; as a plain member the
    // context would go after noFoto_.
    context_.reset();
}

QString RecordsApp::applicationSupportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quirelo");
}

void RecordsApp::endEvent() {
    if (kit::undo::UndoManager* deshacer = context().undoManager()) deshacer->closeEventGroup();
}

} // namespace testing_support
