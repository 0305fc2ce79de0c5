// Opening a large store and saving one change to it, measured against references taken in the
// same run: reading the same rows with the SQLite C library into plain structs, and the same save
// in a store of 100 artworks. Also the peak memory of the loaded graph.

#include "kit/data/AttributedText.h"
#include "kit/data/Context.h"
#include "kit/data/Model.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using kit::data::Context;
using kit::data::Model;
using kit::data::Object;

namespace {

struct Stores {
    QTemporaryDir folder;
    std::shared_ptr<const Model> model;
    QString large;
    QString small;
};

Stores* stores = nullptr;

QVariant date(int days) {
    return QDateTime::fromMSecsSinceEpoch(1600000000000LL + qint64(days) * 86400000LL);
}

QVariant text(const QString& plain) {
    return QVariant::fromValue(kit::AttributedText::fromHtml(QStringLiteral("<p>%1</p>").arg(plain), plain));
}

// Fills a store: `artworks` artworks and, when `full`, the contacts, collections, documents,
// lines and payments of a studio of some years.
void makeStore(const QString& path, int artworks, bool full) {
    Context context(stores->model);
    context.setUndoManager(nullptr);
    kit::Error error;
    if (!context.addStore(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description));
        std::exit(1);
    }
    const int contactCount = full ? 5000 : 10;
    const int collectionCount = full ? 1000 : 5;
    QList<Object*> contacts, collections, works, documents, paymentTypes;
    for (int i = 0; i < 5; ++i) {
        Object* type = context.insertNewObject("Tipo_pago");
        type->setValue("nombre", QStringLiteral("Payment type %1").arg(i));
        paymentTypes << type;
    }
    for (int i = 0; i < contactCount; ++i) {
        Object* contact = context.insertNewObject("Contactos");
        contact->setValue("registroId", i + 1);
        contact->setValue("nombre", QStringLiteral("Nombre %1").arg(i));
        contact->setValue("apellido", QStringLiteral("Apellido %1").arg(i));
        contact->setValue("email", QStringLiteral("persona%1@example.com").arg(i));
        contact->setValue("ciudad", QStringLiteral("Ciudad %1").arg(i % 300));
        contact->setValue("pais", "Argentina");
        contact->setValue("telefono", QStringLiteral("+54 11 4%1").arg(i, 7, 10, QChar(u'0')));
        contact->setValue("artista", i % 5 == 0);
        contact->setValue("galeria", i % 11 == 0);
        contact->setValue("descuento", double(i % 20));
        if (i % 7 == 0) {
            contact->setValue("esEmpresa", true);
            contact->setValue("empresaNombre", QStringLiteral("Galeria %1 S.A.").arg(i));
        }
        if (i % 5 == 0)
            contact->setValue(
                "biografia", text(QStringLiteral("Born in %1; works in oil and bronze.").arg(1950 + i % 60)));
        contacts << contact;
    }
    for (int i = 0; i < collectionCount; ++i) {
        Object* collection = context.insertNewObject("Colecciones");
        collection->setValue("registroId", contactCount + i + 1);
        collection->setValue("nombre", QStringLiteral("Collection %1").arg(i));
        collection->setValue("iniciada", date(i));
        if (i % 10 != 0) collection->setToOne("padre_rel", collections[i / 10 * 10]);
        collections << collection;
    }
    for (int i = 0; i < artworks; ++i) {
        Object* work = context.insertNewObject("Obras");
        work->setValue("registroId", contactCount + collectionCount + i + 1);
        work->setValue("codigoNumerico", i + 1);
        work->setValue("nombre", QStringLiteral("Artwork number %1").arg(i));
        work->setValue("tecnica", i % 2 ? "Oil on canvas" : "Bronze");
        work->setValue("ancho", 40.0 + i % 100);
        work->setValue("alto", 30.0 + i % 70);
        work->setValue("profundo", 2.5);
        for (const char* unit : {"anchoUnidad", "altoUnidad", "profundoUnidad"})
            work->setValue(unit, "cm");
        work->setValue("peso", 3.25);
        work->setValue("pesoUnidad", "kg");
        work->setValue("precio", 1500.0 + i);
        work->setValue("costo", 300.0 + i % 50);
        work->setValue("copias", 1);
        work->setValue("copiasALaVenta", 1);
        work->setValue("fecha_realizacion", date(i % 3000));
        work->setValue("fecha_incorporacion", date(i % 3000 + 10));
        work->setValue("descripcion",
                       text(QStringLiteral("A work of the series %1, signed at the back.").arg(i % 40)));
        work->setValue("fotoFiltroDiccionario", QVariantMap{{"brillo", 0.05}, {"contraste", 1.1}});
        work->setToOne("autor_rel", contacts[(i * 5) % contactCount]);
        work->setToOne("coleccion_rel", collections[i % collectionCount]);
        works << work;
    }
    if (full) {
        for (int i = 0; i < 10000; ++i) {
            Object* document = context.insertNewObject("Operacion_enc");
            document->setValue("numero_comprobante", i + 1);
            document->setValue("fecha", date(i % 3000));
            document->setValue("vencimiento", date(i % 3000 + 30));
            document->setValue("neto", 4500.0 + i);
            document->setValue("descuento", 0.0);
            document->setValue("total_impuestos", 945.0);
            document->setValue("total_pagos", 5445.0 + i);
            document->setToOne("destino_rel", contacts[i % contactCount]);
            documents << document;
        }
        for (int i = 0; i < 30000; ++i) {
            Object* line = context.insertNewObject("Operacion_det");
            line->setValue("precio", 1500.0 + i % 100);
            line->setValue("cantidad", 1.0);
            line->setValue("descuento", 0.0);
            line->setToOne("obra_rel", works[(i * 7) % artworks]);
            line->setToOne("operacion_enc_rel", documents[i / 3]);
        }
        for (int i = 0; i < 10000; ++i) {
            Object* payment = context.insertNewObject("Pagos");
            payment->setValue("importe", 5445.0 + i);
            payment->setValue("fecha", date(i % 3000 + 5));
            payment->setValue("notas", QStringLiteral("Transfer %1").arg(i));
            payment->setToOne("operacion_enc_rel", documents[i]);
            payment->setToOne("tipo_pago_rel", paymentTypes[i % 5]);
        }
    }
    if (!context.save(&error)) {
        std::fprintf(stderr, "%s %s\n", qPrintable(error.description), qPrintable(error.reason));
        std::exit(1);
    }
}

// The reference: every row and column that the store loads, into plain values.
struct RawRow {
    qint64 pk = 0;
    std::vector<qint64> integers;
    std::vector<double> reals;
    std::vector<QString> texts;
    std::vector<QByteArray> blobs;
};

std::vector<std::vector<RawRow>> readRaw(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::vector<RawRow>> tables;
    for (const auto& entity : stores->model->entities()) {
        enum class Kind { Integer, Real, Text, Blob };
        std::vector<Kind> kinds;
        QByteArray columns = "\"pk\"";
        for (const auto& attribute : entity->attributes) {
            columns += ", \"" + attribute.name.toUtf8() + '"';
            switch (attribute.type) {
            case kit::data::AttributeType::Integer:
            case kit::data::AttributeType::Boolean:
            case kit::data::AttributeType::Date:
                kinds.push_back(Kind::Integer);
                break;
            case kit::data::AttributeType::Double:
                kinds.push_back(Kind::Real);
                break;
            case kit::data::AttributeType::String:
            case kit::data::AttributeType::Decimal:
                kinds.push_back(Kind::Text);
                break;
            default:
                kinds.push_back(Kind::Blob);
            }
        }
        for (const auto& relationship : entity->relationships) {
            if (!relationship.toMany) {
                columns += ", \"" + relationship.name.toUtf8() + '"';
                kinds.push_back(Kind::Integer);
            }
        }
        const QByteArray sql =
            "SELECT " + columns + " FROM \"" + entity->name.toUtf8() + "\" ORDER BY \"pk\"";
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        std::vector<RawRow>& rows = tables.emplace_back();
        while (sqlite3_step(statement) == SQLITE_ROW) {
            RawRow& row = rows.emplace_back();
            row.pk = sqlite3_column_int64(statement, 0);
            for (int i = 0; i < int(kinds.size()); ++i) {
                const int column = i + 1;
                switch (kinds[i]) {
                case Kind::Integer:
                    row.integers.push_back(sqlite3_column_int64(statement, column));
                    break;
                case Kind::Real:
                    row.reals.push_back(sqlite3_column_double(statement, column));
                    break;
                case Kind::Text:
                    row.texts.push_back(QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                        sqlite3_column_bytes(statement, column)));
                    break;
                case Kind::Blob:
                    row.blobs.push_back(
                        QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
                    break;
                }
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return tables;
}

std::unique_ptr<Context> openStore(const QString& path) {
    auto context = std::make_unique<Context>(stores->model);
    kit::Error error;
    if (!context->addStore(path, &error)) {
        std::fprintf(stderr, "%s %s\n", qPrintable(error.description), qPrintable(error.reason));
        std::exit(1);
    }
    return context;
}

void BM_RawRead(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(readRaw(stores->large));
}

void BM_OpenAndLoad(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(openStore(stores->large));
}

void saveOneChange(benchmark::State& state, const QString& path) {
    auto context = openStore(path);
    Object* artwork = context->objects("Obras").value(17);
    int i = 0;
    for (auto _ : state) {
        artwork->setValue("precio", 1000.0 + (++i % 2));
        if (!context->save()) state.SkipWithError("save failed");
    }
}

void BM_SaveOneChangeSmall(benchmark::State& state) {
    saveOneChange(state, stores->small);
}
void BM_SaveOneChangeLarge(benchmark::State& state) {
    saveOneChange(state, stores->large);
}

qint64 statusKilobytes(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Peak resident memory while one context loads the large store, from a reset peak.
void reportMemory() {
    malloc_trim(0);
    QFile clear("/proc/self/clear_refs");
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const qint64 before = statusKilobytes("VmRSS:");
    {
        auto context = openStore(stores->large);
        const qint64 peak = statusKilobytes("VmHWM:");
        std::printf(
            "(c) peak resident memory with the graph loaded: %.1f MB (%.1f MB above the %.1f MB before "
            "loading%s; target at most 250 MB)\n",
            peak / 1024.0, (peak - before) / 1024.0, before / 1024.0, reset ? "" : ", peak not reset");
    }
}

// Keeps each benchmark's time per iteration, to print the ratios after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    Q_INIT_RESOURCE(resources);
    benchmark::Initialize(&argc, argv);
    Stores made;
    made.model = Model::load(QStringLiteral(":/Quirelo_DataModel.json"));
    if (!made.model || !made.folder.isValid()) return 1;
    made.large = made.folder.filePath("large.krmrdb");
    made.small = made.folder.filePath("small.krmrdb");
    stores = &made;
    makeStore(made.large, 20000, true);
    makeStore(made.small, 100, false);

    reportMemory();
    benchmark::RegisterBenchmark("RawRead", BM_RawRead)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenAndLoad", BM_OpenAndLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SaveOneChangeSmall", BM_SaveOneChangeSmall)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SaveOneChangeLarge", BM_SaveOneChangeLarge)->Unit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& s = reporter.seconds;
    if (s.count("OpenAndLoad") && s.count("RawRead"))
        std::printf("(a) open and load / raw read of the same rows: %.2f (target at most 4)\n",
                    s.at("OpenAndLoad") / s.at("RawRead"));
    if (s.count("SaveOneChangeLarge") && s.count("SaveOneChangeSmall"))
        std::printf("(b) saving one change, large store / store of 100 artworks: %.2f (target at most 2)\n",
                    s.at("SaveOneChangeLarge") / s.at("SaveOneChangeSmall"));
    benchmark::Shutdown();
    return 0;
}
