// Opening a large store and saving one change to it, measured against references taken in the
// same run: reading the same rows with the SQLite C library into plain structs, and the same save
// in a store of 100 artworks. Also the peak memory of the loaded graph and the time of the integrity
// check that every open runs.

#include "support/Memory.h"
#include "support/StudioStore.h"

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

// Fills a store with `artworks` artworks and, when `full`, the rest of a studio of some years.
void makeStore(const QString& path, int artworks, bool full) {
    Context context(stores->model);
    context.setUndoManager(nullptr);
    kit::Error error;
    if (!context.addStore(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description));
        std::exit(1);
    }
    bench_support::fillStudio(context, artworks, full);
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

// The integrity check that every open runs, alone, on its own connection.
void BM_QuickCheck(benchmark::State& state) {
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(stores->large).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
        if (sqlite3_step(statement) != SQLITE_ROW ||
            qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "ok") != 0)
            state.SkipWithError("quick_check failed");
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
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

// Peak resident memory while one context loads the large store, from a reset peak.
void reportMemory() {
    malloc_trim(0);
    const bool reset = bench_support::resetPeak();
    const qint64 before = bench_support::statusKilobytes("VmRSS:");
    {
        auto context = openStore(stores->large);
        const qint64 peak = bench_support::statusKilobytes("VmHWM:");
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
    benchmark::RegisterBenchmark("QuickCheck", BM_QuickCheck)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SaveOneChangeSmall", BM_SaveOneChangeSmall)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SaveOneChangeLarge", BM_SaveOneChangeLarge)->Unit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& s = reporter.seconds;
    if (s.count("OpenAndLoad") && s.count("RawRead"))
        std::printf("(a) open and load / raw read of the same rows: %.2f (target at most 4)\n",
                    s.at("OpenAndLoad") / s.at("RawRead"));
    if (s.count("QuickCheck") && s.count("OpenAndLoad"))
        std::printf(
            "(d) integrity check (quick_check) of the 20,000-artwork store: %.1f ms, %.2f of open and "
            "load, which includes it\n",
            s.at("QuickCheck") * 1000, s.at("QuickCheck") / s.at("OpenAndLoad"));
    if (s.count("SaveOneChangeLarge") && s.count("SaveOneChangeSmall"))
        std::printf("(b) saving one change, large store / store of 100 artworks: %.2f (target at most 2)\n",
                    s.at("SaveOneChangeLarge") / s.at("SaveOneChangeSmall"));
    benchmark::Shutdown();
    return 0;
}
