// Sixteen tills selling 3-item sales at once through one quor-server process
// on PostgreSQL (the throwaway server of scripts/dbservers, found through the
// QUOR_TEST_PG_* variables; its schema is created again). Reports the item inserts per second and the
// percentiles of the item call. The target: at least 2,000 item inserts/s.
// QUOR_BENCH_SALES sets the sales per till (100 by default).
//
// The baseline, in the same run and on the same database: the statements
// that those sales run in PostgreSQL (SalePostgres.sql), sent by PostgreSQL's
// own pgbench from as many connections, prepared once on each. It shows what
// the database work alone allows on this machine, with no server, HTTP, JSON
// or till in the way. It runs twice: from 16 connections, as the tills, and
// from one connection per core, where the database does best.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <optional>

#include "../tests/server/ServerProcess.h"
#include "persistence/Schema.h"
#include "support/DbFixture.h"
#include "support/LoadDatabase.h"
#include "support/TillDriver.h"

namespace {

constexpr int kTills = 16;
constexpr int kItemsPerSale = 3;

QString PgbenchProgram() {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pgbench"));
    if (!onPath.isEmpty())
        return onPath;
    // Debian keeps it beside the server, out of PATH: the newest version's.
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    const QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& version : found) {
        const QString program = versions.filePath(version + QStringLiteral("/bin/pgbench"));
        if (QFile::exists(program))
            return program;
    }
    return {};
}

// Sales per second of SalePostgres.sql through pgbench, `sales` per
// connection; 0 with `error` set when pgbench is missing or fails.
double DatabaseOnlySalesPerSecond(int connections, int sales, QString& error) {
    const QString program = PgbenchProgram();
    if (program.isEmpty()) {
        error = QStringLiteral("pgbench not found");
        return 0;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("QUOR_TEST_PG_PASSWORD"));
    // As the server's connections run: one generic plan per kept statement.
    environment.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c plan_cache_mode=force_generic_plan"));
    QProcess pgbench;
    pgbench.setProcessEnvironment(environment);
    pgbench.start(program, {QStringLiteral("--no-vacuum"), QStringLiteral("--protocol=prepared"),
                            QStringLiteral("--client=%1").arg(connections),
                            QStringLiteral("--jobs=%1").arg(std::clamp(QThread::idealThreadCount(), 1, connections)),
                            QStringLiteral("--transactions=%1").arg(sales),
                            QStringLiteral("--file=") + QStringLiteral(QUOR_SALE_SQL),
                            QStringLiteral("--host=") + qEnvironmentVariable("QUOR_TEST_PG_HOST"),
                            QStringLiteral("--port=") + qEnvironmentVariable("QUOR_TEST_PG_PORT"),
                            QStringLiteral("--username=") + qEnvironmentVariable("QUOR_TEST_PG_USER"),
                            qEnvironmentVariable("QUOR_TEST_PG_DATABASE")});
    pgbench.waitForFinished(-1);
    const QString output = QString::fromUtf8(pgbench.readAllStandardOutput());
    const QRegularExpressionMatch tps = QRegularExpression(QStringLiteral("tps = ([0-9.]+)")).match(output);
    if (pgbench.exitCode() != 0 || !tps.hasMatch()) {
        error = QStringLiteral("pgbench: ") + QString::fromUtf8(pgbench.readAllStandardError()).left(400);
        return 0;
    }
    return tps.captured(1).toDouble();
}

void BM_SixteenTills(benchmark::State& state) {
    std::optional<LoadDatabase::TPostgresDemo> database;
    try {
        database.emplace([](TFDataModuleConexao& connection) {
            // Each closing makes, checks and signs the sale's invoice once the company has a certificate.
            // QUOR_BENCH_NO_INVOICE leaves it out, to compare with the statements alone.
            if (qEnvironmentVariableIsSet("QUOR_BENCH_NO_INVOICE"))
                QSqlQuery(connection.getConexao())
                    .exec(QStringLiteral("UPDATE NFE_CONFIGURACAO SET CERTIFICADO_DIGITAL_CAMINHO = ''"));
        });
    } catch (const EQuorError& error) {
        state.SkipWithError(error.Message().toStdString().c_str());
        return;
    }
    const QStringList options =
        database->ServerOptions() + QStringList{QStringLiteral("--workers"), QString::number(state.range(0)),
                                                QStringLiteral("--log-level"), QStringLiteral("warning")};
    TServerProcess server(options);
    const int sales =
        qEnvironmentVariableIsSet("QUOR_BENCH_SALES") ? qEnvironmentVariableIntValue("QUOR_BENCH_SALES") : 100;
    TLoadFigures figures;
    for (auto _ : state) {
        figures = RunTills({{QStringLiteral("127.0.0.1"), server.Port()}}, kTills, sales, kItemsPerSale,
                           QStringLiteral("demo"), database->Password);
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

    QString error;
    const double databaseOnly = DatabaseOnlySalesPerSecond(kTills, sales, error) * kItemsPerSale;
    if (databaseOnly <= 0) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const int cores = std::max(1, QThread::idealThreadCount());
    const double databaseBest = DatabaseOnlySalesPerSecond(cores, sales * kTills / cores, error) * kItemsPerSale;
    if (databaseBest <= 0) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    state.counters["db_only_items_per_s"] = databaseOnly;
    state.counters["db_only_per_core_items_per_s"] = databaseBest;
    state.counters["ratio_to_db_only"] = figures.ItemsPerSecond() / databaseOnly;
}

// The argument is the server's worker count.
BENCHMARK(BM_SixteenTills)->Arg(kTills)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
