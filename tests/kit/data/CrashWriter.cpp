// Saves large changes to the store named on the command line, over and over, until it is killed.
// Before the write numbered by the second argument (counted over the saves' writes) it says which
// save is under way and waits there for the kill, so that every kill comes inside a save. Each save replaces
// the older of two batches of artworks, adds carriers that stay (so the file keeps growing, and checkpoints
// extend it), and records, in the same transaction, the batch number and the number of artworks in the
// settings record: a store holding anything but the state of one complete save breaks that ledger.

#include "FaultyVfs.h"
#include "StudioModel.h"

#include "kit/data/Context.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using kit::data::Object;

namespace {

constexpr int kBatchSize = 250;
constexpr int kCarriersPerBatch = 20;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 3) return 2;
    const long long stopAt = std::atoll(argv[2]);
    long long writes = 0;
    qint64 saving = 0; // the batch being saved, 0 between saves
    testing_support::FaultyVfs files;
    files.beforeEachWrite([&] {
        if (saving == 0 || ++writes < stopAt) return;
        std::printf("inside save %lld\n", static_cast<long long>(saving));
        std::fflush(stdout);
        for (;;)
            pause();
    });
    kit::data::Context context(data_tests::studioModel());
    context.setUndoManager(nullptr);
    kit::Error error;
    if (!context.addStore(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description));
        return 3;
    }
    const QList<Object*> ledgers = context.objects("Configuracion");
    Object* ledger = ledgers.isEmpty() ? context.insertNewObject("Configuracion") : ledgers.first();
    Object* author = context.objects("Contactos").value(0);
    if (!author) author = context.insertNewObject("Contactos");
    for (qint64 batch = ledger->value("punteroFotos").toLongLong() + 1;; ++batch) {
        for (Object* artwork : context.objects("Obras"))
            if (artwork->value("codigoNumerico").toLongLong() <= batch - 2) context.deleteObject(artwork);
        for (int i = 0; i < kBatchSize; ++i) {
            Object* artwork = context.insertNewObject("Obras");
            artwork->setValue("codigoNumerico", batch);
            artwork->setValue("nombre", QStringLiteral("Batch %1, artwork %2").arg(batch).arg(i));
            artwork->setValue("descripcion", QString(600, QChar(u'a' + int(batch % 26))));
            artwork->setToOne("autor_rel", author);
        }
        for (int i = 0; i < kCarriersPerBatch; ++i)
            context.insertNewObject("Fletes")->setValue("nombre", QString(2000, QChar(u'A' + i)));
        ledger->setValue("punteroFotos", batch);
        ledger->setValue("punteroObras", qint64(context.objects("Obras").size()));
        saving = batch;
        const bool saved = context.save(&error);
        saving = 0;
        if (!saved) {
            std::fprintf(stderr, "%s %s\n", qPrintable(error.description), qPrintable(error.reason));
            return 4;
        }
        std::printf("saved %lld\n", static_cast<long long>(batch));
        std::fflush(stdout);
    }
}
