// Sixteen tills selling through one quor-server process on PostgreSQL (the
// throwaway server of scripts/dbservers, found through the QUOR_TEST_PG_*
// variables), alone (argument 0) and among a hostile crowd (argument 1): 400
// connections that trickle a byte a second and bursts of 200 connections
// every half second, all on loopback. Reports the percentiles of the tills'
// item call, the server's threads, how the bursts fared and how long SIGTERM
// takes to end the server with the crowd still connected. The target: the
// crowd adds no more than 50 ms to the tills' p99, and no thread.
// QUOR_BENCH_SALES sets the sales per till (20 by default).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <optional>

#include "../tests/server/RawHttp.h"
#include "../tests/server/ServerProcess.h"
#include "persistence/Schema.h"
#include "support/DbFixture.h"
#include "support/LoadDatabase.h"
#include "support/TillDriver.h"

namespace {

constexpr int kTills = 16;
constexpr int kItemsPerSale = 3;

void BM_TillsAmongHostileClients(benchmark::State& state) {
    const bool crowd = state.range(0) != 0;
    std::optional<LoadDatabase::TPostgresDemo> database;
    try {
        database.emplace();
    } catch (const EQuorError& error) {
        state.SkipWithError(error.Message().toStdString().c_str());
        return;
    }
    // The crowd comes from the tills' own address here: the limit per address must let it in.
    TServerProcess server(database->ServerOptions() +
                          QStringList{QStringLiteral("--per-address-limit"), QStringLiteral("2000"),
                                      QStringLiteral("--max-connections"), QStringLiteral("2000"),
                                      QStringLiteral("--log-level"), QStringLiteral("warning")});
    const int sales =
        qEnvironmentVariableIsSet("QUOR_BENCH_SALES") ? qEnvironmentVariableIntValue("QUOR_BENCH_SALES") : 20;
    const int threadsBefore = ThreadsOf(server.ProcessId());
    std::optional<TTricklers> slow;
    std::optional<TBursts> bursts;
    if (crowd) {
        slow.emplace(server.Port(), 400);
        bursts.emplace(server.Port(), 200, std::chrono::milliseconds(500));
    }
    TLoadFigures figures;
    int threadsDuring = 0;
    for (auto _ : state) {
        figures = RunTills({{QStringLiteral("127.0.0.1"), server.Port()}}, kTills, sales, kItemsPerSale,
                           QStringLiteral("demo"), database->Password);
        threadsDuring = ThreadsOf(server.ProcessId());
        state.SetIterationTime(figures.Seconds);
    }
    QElapsedTimer stopping;
    stopping.start();
    server.Terminate();
    const int exitCode = server.WaitFinished();
    const qint64 stopMs = stopping.elapsed();
    if (!figures.Errors.isEmpty()) {
        state.SkipWithError(figures.Errors.front().toStdString().c_str());
        return;
    }
    state.counters["items_per_s"] = figures.ItemsPerSecond();
    state.counters["p50_ms"] = figures.ItemPercentile(50);
    state.counters["p99_ms"] = figures.ItemPercentile(99);
    state.counters["max_ms"] = figures.ItemMs.empty() ? 0 : figures.ItemMs.back();
    state.counters["threads_before"] = threadsBefore;
    state.counters["threads_during"] = threadsDuring;
    state.counters["sigterm_ms"] = static_cast<double>(stopMs);
    state.counters["exit_code"] = exitCode;
    if (crowd) {
        state.counters["slow_open_after_stop"] = slow->Connected() - slow->Closed();
        state.counters["burst_answered"] = bursts->Answered();
        state.counters["burst_refused"] = bursts->Refused();
    }
}

BENCHMARK(BM_TillsAmongHostileClients)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
