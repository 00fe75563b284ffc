// Sixteen tills selling 3-item sales at once through one quor-server process
// on PostgreSQL (the throwaway server of scripts/dbservers, found through the
// QUOR_TEST_PG_* variables; its schema is created again). Reports the item inserts per second and the
// percentiles of the item call. The target: at least 2,000 item inserts/s.
// QUOR_BENCH_SALES sets the sales per till (100 by default).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "../tests/server/ServerProcess.h"
#include "persistence/Schema.h"
#include "support/DbFixture.h"
#include "support/LoadDatabase.h"
#include "support/TillDriver.h"

namespace {

constexpr int kTills = 16;

void BM_SixteenTills(benchmark::State& state) {
    QStringList lines;
    try {
        lines = DbFixture::LinhasParametros(QStringLiteral("Postgres"));
    } catch (const EQuorError& error) {
        state.SkipWithError(error.Message().toStdString().c_str());
        return;
    }
    QTemporaryDir folder;
    DbFixture::EscreverArquivo(folder.path(), QStringLiteral("Postgres"), lines);
    QString password;
    {
        TFDataModuleConexao connection(TFDataModuleConexao::TCriacao::SemConexao, folder.path());
        connection.Conectar(QStringLiteral("Postgres"));
        // A throwaway database: the schema as this build makes it, indexes included.
        TSchema::CriarEsquema(connection);
        password = LoadDatabase::Reset(connection, folder.path());
    }
    const QStringList options = {QStringLiteral("--database"),
                                 QStringLiteral("Postgres"),
                                 QStringLiteral("--database-params"),
                                 QDir(folder.path()).filePath(TFDataModuleConexao::ArquivoParametros("Postgres")),
                                 QStringLiteral("--workers"),
                                 QString::number(state.range(0)),
                                 QStringLiteral("--log-level"),
                                 QStringLiteral("warning")};
    TServerProcess server(options);
    const int sales =
        qEnvironmentVariableIsSet("QUOR_BENCH_SALES") ? qEnvironmentVariableIntValue("QUOR_BENCH_SALES") : 100;
    TLoadFigures figures;
    for (auto _ : state) {
        figures = RunTills({{QStringLiteral("127.0.0.1"), server.Port()}}, kTills, sales, 3, QStringLiteral("demo"),
                           password);
        state.SetIterationTime(figures.Seconds);
    }
    if (!figures.Errors.isEmpty()) {
        state.SkipWithError(figures.Errors.front().toStdString().c_str());
        return;
    }
    state.counters["items_per_s"] = figures.ItemsPerSecond();
    state.counters["items"] = figures.Items;
    state.counters["p50_ms"] = figures.ItemPercentile(50);
    state.counters["p90_ms"] = figures.ItemPercentile(90);
    state.counters["p99_ms"] = figures.ItemPercentile(99);
    state.counters["max_ms"] = figures.ItemMs.empty() ? 0 : figures.ItemMs.back();
}

// The argument is the server's worker count: one per till keeps every till served.
BENCHMARK(BM_SixteenTills)->Arg(kTills)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
