// What the tax authority's authorization adds to a sale: a till sells a sale
// of three items through a real quor-server (its REST round trips: the
// header, the items, the payment, the closing with the signature), then asks
// for its DANFE, for which the server has the invoice authorized by a real
// local authority over mutual TLS and draws it; then asks for it again, when
// it is only drawn. The added time is the first DANFE less the second. The
// target: at most 1.5 times the sale's REST time.
#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>
#include <chrono>

#include "../tests/server/ServerProcess.h"
#include "support/LocalAuthority.h"
#include "support/TillDriver.h"

namespace {

double Ms(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

void BM_AuthorizationAddedToASale(benchmark::State& state) {
    TLocalAuthority authority;
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("dados"));
    const QString settings = folder.filePath(QStringLiteral("QuorServer.ini"));
    authority.PrepareDemo(data, settings);
    TServerProcess server(
        {QStringLiteral("--log-level"), QStringLiteral("warning"), QStringLiteral("--config"), settings}, data);
    TTill till(QStringLiteral("127.0.0.1"), server.Port());
    if (!till.Open(QStringLiteral("demo"), server.DemoPassword())) {
        state.SkipWithError(till.Errors().join(QLatin1Char(' ')).toStdString().c_str());
        return;
    }
    till.KeepClosedSale(true);
    std::vector<double> sale;
    std::vector<double> added;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool sold = till.Sell(3);
        sale.push_back(Ms(std::chrono::steady_clock::now() - start));
        if (!sold || !till.Danfe() || !till.Danfe()) {
            state.SkipWithError(till.Errors().join(QLatin1Char(' ')).toStdString().c_str());
            return;
        }
        const std::vector<double>& danfe = till.DanfeMs();
        added.push_back(danfe[danfe.size() - 2] - danfe.back());
        till.Finish();
    }
    state.counters["sale_rest_ms"] = Mean(sale);
    state.counters["authorization_ms"] = Mean(added);
    state.counters["ratio"] = Mean(added) / Mean(sale);
}
BENCHMARK(BM_AuthorizationAddedToASale)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
