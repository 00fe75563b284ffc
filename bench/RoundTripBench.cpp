// One sale item stored through the whole chain: the client's TController in
// three tiers, a quor-server process on loopback, its SQLite database, and the
// stored item back. The baseline, measured in the same run and process: a raw
// loopback HTTP echo of the same request bytes (cpp-httplib on both ends) plus
// the raw inserts of the same rows through statements prepared once, in one
// transaction as the server writes them. The targets: at most 3 times the
// baseline, and the 99th percentile of the item call under 5 ms.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <thread>

#include "../tests/server/ServerProcess.h"
#include "BenchFigures.h"
#include "controller/Controller.h"
#include "controller/RestProtocol.h"
#include "model/NfeDetalheVO.h"
#include "support/TillDriver.h"

namespace {

using BenchFigures::Mean;
using BenchFigures::Ms;
using BenchFigures::Percentile;

// The item rows as the server stores them, through statements prepared once.
class TRawInserts {
public:
    explicit TRawInserts(const QString& file) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        m_db.setDatabaseName(file);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!m_db.open())
            throw EQuorError(m_db.lastError().text());
        m_item = QSqlQuery(m_db);
        m_item.prepare(QStringLiteral(
            "INSERT INTO NFE_DETALHE (ID_NFE_CABECALHO, NUMERO_ITEM, ID_PRODUTO, CFOP, CODIGO_PRODUTO, GTIN, "
            "NOME_PRODUTO, NCM, VALOR_BRUTO_PRODUTO, VALOR_SUBTOTAL, VALOR_TOTAL) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
        m_icms = QSqlQuery(m_db);
        m_icms.prepare(QStringLiteral("INSERT INTO NFE_DETALHE_IMPOSTO_ICMS (ID_NFE_DETALHE, CST_ICMS, "
                                      "MODALIDADE_BC_ICMS, BASE_CALCULO_ICMS, ALIQUOTA_ICMS, VALOR_ICMS) "
                                      "VALUES (?,?,?,?,?,?)"));
    }

    void Insert(const TNfeDetalheVO& item) {
        m_db.transaction();
        const QVariant values[] = {item.IdNfeCabecalho,
                                   item.NumeroItem,
                                   item.IdProduto,
                                   item.Cfop,
                                   item.CodigoProduto,
                                   item.Gtin,
                                   item.NomeProduto,
                                   item.Ncm,
                                   static_cast<double>(item.ValorBrutoProduto),
                                   static_cast<double>(item.ValorSubtotal),
                                   static_cast<double>(item.ValorTotal)};
        for (int i = 0; i < 11; ++i)
            m_item.bindValue(i, values[i]);
        if (!m_item.exec())
            throw EQuorError(m_item.lastError().text());
        const TNfeDetalheImpostoIcmsVO& icms = *item.NfeDetalheImpostoIcmsVO;
        m_icms.bindValue(0, m_item.lastInsertId());
        m_icms.bindValue(1, icms.CstIcms);
        m_icms.bindValue(2, icms.ModalidadeBcIcms);
        m_icms.bindValue(3, static_cast<double>(icms.BaseCalculoIcms));
        m_icms.bindValue(4, static_cast<double>(icms.AliquotaIcms));
        m_icms.bindValue(5, static_cast<double>(icms.ValorIcms));
        if (!m_icms.exec())
            throw EQuorError(m_icms.lastError().text());
        m_db.commit();
    }

private:
    QSqlDatabase m_db;
    QSqlQuery m_item;
    QSqlQuery m_icms;
};

void BM_ItemRoundTrip(benchmark::State& state) {
    TServerProcess server({QStringLiteral("--log-level"), QStringLiteral("warning")});
    TTill till(QStringLiteral("127.0.0.1"), server.Port());
    // A closed sale takes no more items: the sale stays open for the run.
    std::unique_ptr<TNfeDetalheVO> item;
    if (till.Open(QStringLiteral("demo"), server.DemoPassword()) && till.StartSale())
        item = till.ComposeItem();
    if (!item) {
        state.SkipWithError(till.Errors().join(QLatin1Char(' ')).toStdString().c_str());
        return;
    }
    // The item of the till's open sale, inserted again and again under the same header.
    const std::string body = RestProtocol::RequestBody(*item).toStdString();

    httplib::Server echo;
    echo.set_tcp_nodelay(true);
    echo.Put(".*", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.body, "application/json");
    });
    const int echoPort = echo.bind_to_any_port("127.0.0.1");
    std::thread listener([&echo] { echo.listen_after_bind(); });
    while (!echo.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    httplib::Client client("127.0.0.1", echoPort);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    TRawInserts raw(QDir(server.DataDir()).filePath(QStringLiteral("quor.sqlite")));

    std::vector<double> quor;
    std::vector<double> baseline;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const bool stored = till.InsertItem(*item) != nullptr;
        quor.push_back(Ms(std::chrono::steady_clock::now() - start));
        if (!stored) {
            state.SkipWithError(till.Errors().join(QLatin1Char(' ')).toStdString().c_str());
            break;
        }
        start = std::chrono::steady_clock::now();
        const httplib::Result echoed = client.Put("/datasnap/restQuor/echo", body, "application/json");
        raw.Insert(*item);
        baseline.push_back(Ms(std::chrono::steady_clock::now() - start));
        if (!echoed || echoed->body != body) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    echo.stop();
    listener.join();
    if (quor.empty() || baseline.empty())
        return;
    state.counters["item_ms"] = Mean(quor);
    state.counters["baseline_ms"] = Mean(baseline);
    state.counters["ratio"] = Mean(quor) / Mean(baseline);
    state.counters["item_p99_ms"] = Percentile(quor, 99);
    state.counters["baseline_p99_ms"] = Percentile(baseline, 99);
}

BENCHMARK(BM_ItemRoundTrip)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace
