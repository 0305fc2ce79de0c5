// Opening a large store and saving one change to it, measured against references taken in the
// same run: what SQLite itself costs to give the same rows (stepped alone, and with every column read
// by type), and the same save in a store of 100 artworks. Also the memory of the loaded graph and the
// time of the integrity check that every open runs. The records are made by the program's record
// classes, as when the program opens its store.

#include "support/Memory.h"
#include "support/StudioStore.h"

#include "kit/data/Context.h"
#include "kit/data/Model.h"
#include "store/ClasesDeRegistro.h"

#include <QCoreApplication>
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

// The columns an entity's table is read with, as the store reads them: the key, the attributes,
// then the to-one relationships.
enum class Kind { Integer, Real, Text, Blob };

QByteArray selectOf(const kit::data::EntityDescription& entity, std::vector<Kind>* kinds) {
    QByteArray columns = "\"pk\"";
    for (const auto& attribute : entity.attributes) {
        columns += ", \"" + attribute.name.toUtf8() + '"';
        switch (attribute.type) {
        case kit::data::AttributeType::Integer:
        case kit::data::AttributeType::Boolean:
        case kit::data::AttributeType::Date:
            kinds->push_back(Kind::Integer);
            break;
        case kit::data::AttributeType::Double:
            kinds->push_back(Kind::Real);
            break;
        case kit::data::AttributeType::String:
        case kit::data::AttributeType::Decimal:
            kinds->push_back(Kind::Text);
            break;
        default:
            kinds->push_back(Kind::Blob);
        }
    }
    for (const auto& relationship : entity.relationships) {
        if (!relationship.toMany) {
            columns += ", \"" + relationship.name.toUtf8() + '"';
            kinds->push_back(Kind::Integer);
        }
    }
    return "SELECT " + columns + " FROM \"" + entity.name.toUtf8() + "\" ORDER BY \"pk\"";
}

sqlite3* openRaw(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    return db;
}

qint64 rowsOf(sqlite3* db, const QByteArray& table) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM \"" + table + '"', -1, &statement, nullptr);
    const qint64 rows = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return rows;
}

// Floor (i): every row of every table the store reads, stepped without reading a column.
qint64 stepRows(const QString& path) {
    sqlite3* db = openRaw(path);
    qint64 rows = 0;
    for (const auto& entity : stores->model->entities()) {
        std::vector<Kind> kinds;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, selectOf(*entity, &kinds).constData(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// Floor (ii): the same rows with every column read by its type into arrays reserved beforehand;
// texts and blobs are taken where SQLite holds them, not copied.
struct Columns {
    std::vector<qint64> integers;
    std::vector<double> reals;
    std::vector<std::pair<const void*, int>> bytes;
};

qint64 readColumns(const QString& path) {
    sqlite3* db = openRaw(path);
    qint64 values = 0;
    for (const auto& entity : stores->model->entities()) {
        std::vector<Kind> kinds;
        const QByteArray sql = selectOf(*entity, &kinds);
        const size_t rows = size_t(rowsOf(db, entity->name.toUtf8()));
        Columns columns;
        columns.integers.reserve(rows * (1 + kinds.size()));
        columns.reals.reserve(rows * kinds.size());
        columns.bytes.reserve(rows * kinds.size());
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            columns.integers.push_back(sqlite3_column_int64(statement, 0));
            for (int i = 0; i < int(kinds.size()); ++i) {
                const int column = i + 1;
                switch (kinds[i]) {
                case Kind::Integer:
                    columns.integers.push_back(sqlite3_column_int64(statement, column));
                    break;
                case Kind::Real:
                    columns.reals.push_back(sqlite3_column_double(statement, column));
                    break;
                case Kind::Text:
                    columns.bytes.emplace_back(sqlite3_column_text(statement, column),
                                               sqlite3_column_bytes(statement, column));
                    break;
                case Kind::Blob:
                    columns.bytes.emplace_back(sqlite3_column_blob(statement, column),
                                               sqlite3_column_bytes(statement, column));
                    break;
                }
            }
        }
        sqlite3_finalize(statement);
        values += qint64(columns.integers.size() + columns.reals.size() + columns.bytes.size());
        benchmark::DoNotOptimize(columns);
    }
    sqlite3_close(db);
    return values;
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

void BM_StepRows(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(stepRows(stores->large));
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

void BM_ReadColumns(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(readColumns(stores->large));
}

// Making the context and loading the graph; its destruction is timed apart.
void BM_OpenAndLoad(benchmark::State& state) {
    for (auto _ : state) {
        auto context = openStore(stores->large);
        state.PauseTiming();
        context.reset();
        state.ResumeTiming();
    }
}

void BM_DestroyContext(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto context = openStore(stores->large);
        state.ResumeTiming();
        context.reset();
    }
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
        malloc_trim(0);
        const qint64 loaded = bench_support::statusKilobytes("VmRSS:");
        std::printf("(c) memory of the loaded graph: %.1f MB resident once loaded, %.1f MB at the peak while "
                    "loading, above the %.1f MB before%s (target at most 80 MB)\n",
                    (loaded - before) / 1024.0, (peak - before) / 1024.0, before / 1024.0,
                    reset ? "" : "; peak not reset");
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
    // The stores are filled with plain records; they are read with the program's classes.
    registrarClasesDeRegistro();

    reportMemory();
    benchmark::RegisterBenchmark("StepRows", BM_StepRows)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadColumns", BM_ReadColumns)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenAndLoad", BM_OpenAndLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("QuickCheck", BM_QuickCheck)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DestroyContext", BM_DestroyContext)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SaveOneChangeSmall", BM_SaveOneChangeSmall)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SaveOneChangeLarge", BM_SaveOneChangeLarge)->Unit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& s = reporter.seconds;
    if (s.count("OpenAndLoad") && s.count("ReadColumns") && s.count("StepRows")) {
        std::printf("(a) open and load / every column read by type (ii): %.2f (target at most 2.5)\n",
                    s.at("OpenAndLoad") / s.at("ReadColumns"));
        std::printf("    open and load / rows stepped alone (i): %.2f\n",
                    s.at("OpenAndLoad") / s.at("StepRows"));
    }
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
