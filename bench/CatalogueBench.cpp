// The till's reads of a 50,000-product catalogue through the whole chain: the
// client's TController in three tiers, a quor-server process on loopback and
// its database (the embedded SQLite, and PostgreSQL when QUOR_TEST_PG_* name
// one). Two calls: a scanned code (ConsultaPorCodigo, an index probe) and a
// page of the picker's search by a part of the name (Pesquisa, a scan of the
// catalogue, since a name may hold the text anywhere). The baseline, measured
// in the same run: a raw loopback HTTP echo of a GET whose answer has the same
// bytes as the call's (cpp-httplib on both ends). Reports each call's p50 and
// p99 and the ratio of its mean to the echo's.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <thread>

#include "../tests/server/ServerProcess.h"
#include "BenchFigures.h"
#include "controller/CallContext.h"
#include "controller/Controller.h"
#include "controller/ErrorBox.h"
#include "controller/HttpClient.h"
#include "controller/ProdutoController.h"
#include "model/ProdutoVO.h"
#include "support/LargeCatalogue.h"
#include "support/LoadDatabase.h"
#include "support/TillDriver.h"

namespace {

constexpr int kProdutos = 50000;

using BenchFigures::Mean;
using BenchFigures::Ms;
using BenchFigures::Percentile;

// A loopback server that answers each path with the bytes it was given for it.
class TEcho {
public:
    TEcho() {
        m_server.set_tcp_nodelay(true);
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.path == "/lookup" ? m_lookup : m_search, "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_listener = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TEcho() {
        m_server.stop();
        m_listener.join();
    }
    int Port() const { return m_port; }
    std::string m_lookup;
    std::string m_search;

private:
    httplib::Server m_server;
    std::thread m_listener;
    int m_port = 0;
};

// The answer of a call as the server writes it, for the echo to send back.
std::string AnswerOf(int port, const QString& method, const QString& parameters) {
    httplib::Client client("127.0.0.1", port);
    const QString path =
        QStringLiteral("/datasnap/restQuor/TController/ObjetoJson//%1/%2/%3/%4")
            .arg(TProdutoController::NomeQualificado(), method,
                 method == QLatin1String("Pesquisa") ? QStringLiteral("Lista") : QStringLiteral("Objeto"),
                 QString::fromLatin1(QUrl::toPercentEncoding(parameters)));
    const httplib::Result result = client.Get(path.toStdString());
    return result ? result->body : std::string();
}

void RunCatalogue(benchmark::State& state, const TServerProcess& server) {
    TTillErrorBox box;
    ErrorBox::Install(&box);
    THttpClient http;
    TCallContext context;
    context.Tiers = 3;
    context.BaseUrl = server.BaseUrl();
    context.Http = &http;
    TCallContextScope scope(context);

    TEcho echo;
    echo.m_lookup = AnswerOf(server.Port(), QStringLiteral("ConsultaPorCodigo"), LargeCatalogue::Gtin(kProdutos - 1));
    echo.m_search = AnswerOf(server.Port(), QStringLiteral("Pesquisa"), QStringLiteral("1|CATALOGO 0499"));
    httplib::Client client("127.0.0.1", echo.Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);

    std::mt19937 random(42);
    std::uniform_int_distribution<int> numero(1, kProdutos);
    std::vector<double> lookup, search, lookupEcho, searchEcho;
    for (auto _ : state) {
        const int n = numero(random);
        auto start = std::chrono::steady_clock::now();
        const std::unique_ptr<TProdutoVO> produto = TController::BuscarObjetoAs<TProdutoVO>(
            TProdutoController::NomeQualificado(), QStringLiteral("ConsultaPorCodigo"), {LargeCatalogue::Gtin(n)},
            QStringLiteral("GET"));
        lookup.push_back(Ms(std::chrono::steady_clock::now() - start));
        // A part of a name that a hundred products hold: a full page.
        const QString texto = QStringLiteral("CATALOGO %1").arg(n / 100, 4, 10, QLatin1Char('0'));
        start = std::chrono::steady_clock::now();
        const std::unique_ptr<TVOList> pagina = TController::BuscarLista(
            TProdutoController::NomeQualificado(), QStringLiteral("Pesquisa"), {1, texto}, QStringLiteral("GET"));
        search.push_back(Ms(std::chrono::steady_clock::now() - start));
        if (!produto || produto->Gtin != LargeCatalogue::Gtin(n) || !pagina || pagina->Count() == 0) {
            state.SkipWithError(box.Shown.isEmpty() ? "a call found nothing" : box.Shown.front().toStdString().c_str());
            break;
        }
        start = std::chrono::steady_clock::now();
        const httplib::Result a = client.Get("/lookup");
        lookupEcho.push_back(Ms(std::chrono::steady_clock::now() - start));
        start = std::chrono::steady_clock::now();
        const httplib::Result b = client.Get("/search");
        searchEcho.push_back(Ms(std::chrono::steady_clock::now() - start));
        if (!a || !b || a->body != echo.m_lookup || b->body != echo.m_search) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    ErrorBox::Install(nullptr);
    if (lookup.empty() || lookupEcho.size() != lookup.size())
        return;
    state.counters["lookup_p50_ms"] = Percentile(lookup, 50);
    state.counters["lookup_p99_ms"] = Percentile(lookup, 99);
    state.counters["lookup_echo_ms"] = Mean(lookupEcho);
    state.counters["lookup_ratio"] = Mean(lookup) / Mean(lookupEcho);
    state.counters["search_p50_ms"] = Percentile(search, 50);
    state.counters["search_p99_ms"] = Percentile(search, 99);
    state.counters["search_echo_ms"] = Mean(searchEcho);
    state.counters["search_ratio"] = Mean(search) / Mean(searchEcho);
}

void BM_CatalogueSqlite(benchmark::State& state) {
    TServerProcess server({QStringLiteral("--log-level"), QStringLiteral("warning")});
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("catalogue"));
        db.setDatabaseName(QDir(server.DataDir()).filePath(QStringLiteral("quor.sqlite")));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            state.SkipWithError(db.lastError().text().toStdString().c_str());
            return;
        }
        LargeCatalogue::Inserir(db, QStringLiteral("SQLite"), 1, kProdutos);
        QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("catalogue"));
    RunCatalogue(state, server);
}

void BM_CataloguePostgres(benchmark::State& state) {
    std::optional<LoadDatabase::TPostgresDemo> database;
    try {
        database.emplace([](TFDataModuleConexao& connection) {
            LargeCatalogue::Inserir(connection.getConexao(), QStringLiteral("Postgres"), 1, kProdutos);
            QSqlQuery(connection.getConexao()).exec(QStringLiteral("ANALYZE PRODUTO"));
        });
    } catch (const EQuorError& error) {
        state.SkipWithError(error.Message().toStdString().c_str());
        return;
    }
    TServerProcess server(database->ServerOptions() +
                          QStringList{QStringLiteral("--log-level"), QStringLiteral("warning")});
    RunCatalogue(state, server);
}

BENCHMARK(BM_CatalogueSqlite)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CataloguePostgres)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace
