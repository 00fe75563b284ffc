// Sixteen tills sell at once through two quor-server processes over one
// PostgreSQL database, the tills spread over both; then every sale is checked
// in the database. QUOR_LOAD_SALES sets the sales per till (50 by default;
// scripts/load asks for more).

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>

#include "../server/RawHttp.h"
#include "../server/ServerProcess.h"
#include "controller/RegisterControllers.h"
#include "support/DbFixture.h"
#include "support/LoadDatabase.h"
#include "support/LocalAuthority.h"
#include "support/TillDriver.h"

namespace {

constexpr int kTills = 16;
constexpr int kItems = 3;

int SalesPerTill() {
    bool ok = false;
    const int sales = qEnvironmentVariableIntValue("QUOR_LOAD_SALES", &ok);
    return ok && sales > 0 ? sales : 50;
}

QString Table(const TVOClass& classe) {
    return classe.TableName();
}

// Money as whole cents: the columns keep six decimals, the sale two.
qint64 Cents(const QVariant& value) {
    return std::llround(value.toDouble() * 100);
}

struct TSaleRow {
    int Id = 0;
    QString Numero;
    int Status = 0;
    qint64 Total = 0;
    int Items = 0;
    qint64 ItemsTotal = 0;
    int Icms = 0;
    int Payments = 0;
    qint64 Paid = 0;
};

}  // namespace

class LoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterControllers(); }

    TFDataModuleConexao& Connection() { return DbFixture::Banco(QStringLiteral("Postgres")).Conexao(); }

    std::vector<TSaleRow> Sales() {
        const QString cab = Table(TNfeCabecalhoVO::StaticClassInfo());
        const QString det = Table(TNfeDetalheVO::StaticClassInfo());
        const QString icms = Table(TNfeDetalheImpostoIcmsVO::StaticClassInfo());
        const QString pag = Table(TNfeFormaPagamentoVO::StaticClassInfo());
        QSqlQuery query(Connection().getConexao());
        query.setForwardOnly(true);
        const QString sql =
            QStringLiteral(
                "SELECT c.ID, c.NUMERO, c.STATUS_NOTA, c.VALOR_TOTAL,"
                " (SELECT COUNT(*) FROM %2 d WHERE d.ID_NFE_CABECALHO = c.ID),"
                " (SELECT SUM(d.VALOR_TOTAL) FROM %2 d WHERE d.ID_NFE_CABECALHO = c.ID),"
                " (SELECT COUNT(*) FROM %3 i JOIN %2 d ON i.ID_NFE_DETALHE = d.ID WHERE d.ID_NFE_CABECALHO = c.ID),"
                " (SELECT COUNT(*) FROM %4 p WHERE p.ID_NFE_CABECALHO = c.ID),"
                " (SELECT SUM(p.VALOR) FROM %4 p WHERE p.ID_NFE_CABECALHO = c.ID)"
                " FROM %1 c ORDER BY c.ID")
                .arg(cab, det, icms, pag);
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        std::vector<TSaleRow> rows;
        while (query.next())
            rows.push_back({query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt(),
                            Cents(query.value(3)), query.value(4).toInt(), Cents(query.value(5)),
                            query.value(6).toInt(), query.value(7).toInt(), Cents(query.value(8))});
        return rows;
    }

    // Rows of `child` whose `column` names no row of `parent`.
    int Orphans(const QString& child, const QString& column, const QString& parent) {
        QSqlQuery query(Connection().getConexao());
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 x WHERE NOT EXISTS "
                                           "(SELECT 1 FROM %3 p WHERE p.ID = x.%2)")
                                .arg(child, column, parent);
        if (!query.exec(sql) || !query.next())
            return -1;
        return query.value(0).toInt();
    }
};

TEST_F(LoadTest, SixteenTillsOverTwoServersLeaveEverySaleWhole) {
    TFDataModuleConexao& connection = Connection();
    QTemporaryDir folder;
    const QString password = LoadDatabase::Reset(connection, folder.path());
    const QString params = folder.filePath(QStringLiteral("params.txt"));
    {
        QFile file(params);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write((DbFixture::LinhasParametros(QStringLiteral("Postgres")).join(QLatin1Char('\n')) + '\n').toUtf8());
    }
    // Eight workers a server: the database, not the tills' connections, sets how many calls run at once.
    const QStringList options = {QStringLiteral("--database"),        QStringLiteral("Postgres"),
                                 QStringLiteral("--database-params"), params,
                                 QStringLiteral("--workers"),         QString::number(kTills / 2),
                                 QStringLiteral("--log-level"),       QStringLiteral("warning")};
    TServerProcess first(options);
    TServerProcess second(options, first.DataDir());

    const int sales = SalesPerTill();
    const TLoadFigures figures =
        RunTills({{QStringLiteral("127.0.0.1"), first.Port()}, {QStringLiteral("127.0.0.1"), second.Port()}}, kTills,
                 sales, kItems, QStringLiteral("demo"), password);
    std::cout << "[ figures  ] " << figures.Summary().toStdString() << std::endl;
    EXPECT_TRUE(figures.Errors.isEmpty()) << figures.Errors.mid(0, 10).join('\n').toStdString();
    EXPECT_EQ(figures.Sales, kTills * sales);

    // Every sale whole: its items with their ICMS, one payment of its total, closed, totals that add up.
    const std::vector<TSaleRow> rows = Sales();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kTills * sales));
    int broken = 0;
    for (const TSaleRow& row : rows) {
        const bool whole = row.Status == 4 && row.Items == kItems && row.Icms == kItems && row.Payments == 1 &&
                           row.Total == row.ItemsTotal && row.Paid == row.Total && row.Total > 0;
        if (!whole && ++broken <= 5)
            ADD_FAILURE() << "sale " << row.Id << " (" << row.Numero.toStdString() << "): status " << row.Status << ", "
                          << row.Items << " items with " << row.Icms << " ICMS, total " << row.Total
                          << " against items " << row.ItemsTotal << ", " << row.Payments << " payments of " << row.Paid;
    }
    EXPECT_EQ(broken, 0);

    // The numbers: one each, with no gap.
    std::vector<int> numbers;
    for (const TSaleRow& row : rows)
        numbers.push_back(row.Numero.toInt());
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()) << "a number was issued twice";
    EXPECT_EQ(numbers.back() - numbers.front() + 1, static_cast<int>(numbers.size())) << "the numbers have gaps";
    QSqlQuery last(connection.getConexao());
    ASSERT_TRUE(last.exec(QStringLiteral("SELECT MAX(NUMERO) FROM ") + Table(TNfeNumeroVO::StaticClassInfo())) &&
                last.next());
    EXPECT_EQ(last.value(0).toInt(), numbers.back());

    // No row left behind by a call that failed half-way.
    const QString cab = Table(TNfeCabecalhoVO::StaticClassInfo());
    const QString det = Table(TNfeDetalheVO::StaticClassInfo());
    EXPECT_EQ(Orphans(det, QStringLiteral("ID_NFE_CABECALHO"), cab), 0);
    EXPECT_EQ(Orphans(Table(TNfeDetalheImpostoIcmsVO::StaticClassInfo()), QStringLiteral("ID_NFE_DETALHE"), det), 0);
    EXPECT_EQ(Orphans(Table(TNfeFormaPagamentoVO::StaticClassInfo()), QStringLiteral("ID_NFE_CABECALHO"), cab), 0);
    EXPECT_EQ(Orphans(Table(TNfeDestinatarioVO::StaticClassInfo()), QStringLiteral("ID_NFE_CABECALHO"), cab), 0);
    EXPECT_EQ(Orphans(QStringLiteral("QUOR_SERVIDOR_VENDA"), QStringLiteral("ID_NFE_CABECALHO"), cab), 0);
}

// The same sixteen tills, each sale's invoice authorized before its DANFE, while the tax authority is down and
// then back: the sales in the outage close offline at once, the servers' transmitters (one sender per invoice
// over both servers) have every invoice authorized once it answers, and no number is used twice or lost.
TEST_F(LoadTest, SixteenTillsSellThroughAnAuthorityOutageAndEveryInvoiceEndsAuthorized) {
    TFDataModuleConexao& connection = Connection();
    TLocalAuthority authority;
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("QuorServer.ini"));
    authority.PrepareDemo(folder.path(), settings);
    {
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Autorizador/TempoLimite"), 2);
        ini.setValue(QStringLiteral("Autorizador/IntervaloTransmissaoSegundos"), 0.5);
    }
    const QString password = LoadDatabase::Reset(connection, folder.path());
    const QString params = folder.filePath(QStringLiteral("params.txt"));
    {
        QFile file(params);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write((DbFixture::LinhasParametros(QStringLiteral("Postgres")).join(QLatin1Char('\n')) + '\n').toUtf8());
    }
    const QStringList options = {
        QStringLiteral("--database"),  QStringLiteral("Postgres"),  QStringLiteral("--database-params"), params,
        QStringLiteral("--workers"),   QString::number(kTills / 2), QStringLiteral("--config"),          settings,
        QStringLiteral("--log-level"), QStringLiteral("warning")};
    TServerProcess first(options);
    TServerProcess second(options, first.DataDir());

    // Down as the tills start, back a few seconds later while they still sell.
    authority.Down(4);
    const int sales = std::max(2, SalesPerTill() / 10);
    const TLoadFigures figures =
        RunTills({{QStringLiteral("127.0.0.1"), first.Port()}, {QStringLiteral("127.0.0.1"), second.Port()}}, kTills,
                 sales, kItems, QStringLiteral("demo"), password, true);
    std::cout << "[ outage   ] " << figures.Summary().toStdString() << std::endl;
    EXPECT_TRUE(figures.Errors.isEmpty()) << figures.Errors.mid(0, 10).join('\n').toStdString();
    EXPECT_EQ(figures.Sales, kTills * sales);

    const QString cab = Table(TNfeCabecalhoVO::StaticClassInfo());
    const auto count = [&](const QString& sql) {
        QSqlQuery query(connection.getConexao());
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    };
    QElapsedTimer waiting;
    waiting.start();
    const auto unsettled = [&] {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE STATUS_NOTA <> 5").arg(cab)) +
               count(
                   QStringLiteral("SELECT COUNT(*) FROM QUOR_NFE_SUBSTITUIDA WHERE SITUACAO IN ('Q', 'P', 'E', 'U')"));
    };
    while (unsettled() != 0 && waiting.elapsed() < 120000)
        QThread::msleep(250);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE STATUS_NOTA <> 5").arg(cab)), 0)
        << "sales not authorized after the outage";
    const int offline =
        count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SUBSTR(CHAVE_ACESSO, 35, 1) = '9'").arg(cab));
    std::cout << "[ outage   ] " << offline << " of " << figures.Sales << " sales closed offline" << std::endl;
    EXPECT_GT(offline, 0);

    // Every sale's invoice authorized once, under its own number; and the authority holds no other.
    std::map<QString, int> keys;
    QSqlQuery query(connection.getConexao());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT CHAVE_ACESSO || DIGITO_CHAVE_ACESSO, NUMERO FROM %1").arg(cab)));
    std::vector<int> numbers;
    while (query.next()) {
        keys[query.value(0).toString()] = query.value(1).toInt();
        numbers.push_back(query.value(1).toInt());
    }
    // A replaced attempt that the authority did authorize stands no more: its cancellation is registered.
    std::set<QString> cancelled;
    for (const TLocalAuthority::TEvent& event : authority.Events())
        if (event.Type == 110111 && (event.Status == 135 || event.Status == 155))
            cancelled.insert(event.Key);
    std::map<int, int> authorizedNumbers;
    for (const TLocalAuthority::TDocument& document : authority.State())
        if (document.Status == 100 && !cancelled.count(document.Key)) {
            EXPECT_EQ(keys.count(document.Key), 1u) << "authorized and no sale's: " << document.Key.toStdString();
            ++authorizedNumbers[document.Number];
        }
    EXPECT_EQ(authorizedNumbers.size(), keys.size());
    for (const auto& [number, times] : authorizedNumbers)
        EXPECT_EQ(times, 1) << "number " << number << " authorized twice";
    // None lost: every number the numbering gave out is a sale's, or an attempt an offline invoice replaced,
    // settled: never received (left for the voiding) or cancelled.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT NUMERO, SITUACAO FROM QUOR_NFE_SUBSTITUIDA")));
    while (query.next()) {
        const QString situation = query.value(1).toString().trimmed();
        EXPECT_TRUE(situation == QLatin1String("N") || situation == QLatin1String("A"))
            << "attempt " << query.value(0).toInt() << " left as " << situation.toStdString();
        numbers.push_back(query.value(0).toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()) << "a number was used twice";
    EXPECT_EQ(numbers.back() - numbers.front() + 1, static_cast<int>(numbers.size())) << "a number was lost";
}

// Four hundred connections that trickle a byte a second and bursts of two
// hundred connections at once, all from loopback, while sixteen tills sell:
// every till call is answered, the calls are not much slower than without the
// crowd, the crowd costs the server no thread, and SIGTERM with the crowd
// still connected ends the server within 5 s. (bench/HostileClientsBench.cpp
// has the figures.)
TEST_F(LoadTest, TillsSellThroughSlowAndBurstingClients) {
    QTemporaryDir folder;
    const QString password = LoadDatabase::Reset(Connection(), folder.path());
    const QString params = folder.filePath(QStringLiteral("params.txt"));
    {
        QFile file(params);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write((DbFixture::LinhasParametros(QStringLiteral("Postgres")).join(QLatin1Char('\n')) + '\n').toUtf8());
    }
    // The crowd comes from the tills' own address here: the limit per address must let it in.
    TServerProcess server({QStringLiteral("--database"), QStringLiteral("Postgres"),
                           QStringLiteral("--database-params"), params, QStringLiteral("--per-address-limit"),
                           QStringLiteral("2000"), QStringLiteral("--max-connections"), QStringLiteral("2000"),
                           QStringLiteral("--log-level"), QStringLiteral("warning")});
    const std::vector<TTillServer> servers = {{QStringLiteral("127.0.0.1"), server.Port()}};
    const int sales = std::max(2, SalesPerTill() / 5);

    const TLoadFigures quiet = RunTills(servers, kTills, sales, kItems, QStringLiteral("demo"), password);
    std::cout << "[ quiet    ] " << quiet.Summary().toStdString() << std::endl;
    ASSERT_TRUE(quiet.Errors.isEmpty()) << quiet.Errors.mid(0, 10).join('\n').toStdString();
    const int threadsQuiet = ThreadsOf(server.ProcessId());

    TTricklers slow(server.Port(), 400);
    ASSERT_EQ(slow.Connected(), 400);
    TBursts bursts(server.Port(), 200, std::chrono::milliseconds(500));
    const TLoadFigures crowded = RunTills(servers, kTills, sales, kItems, QStringLiteral("demo"), password);
    const int threadsCrowded = ThreadsOf(server.ProcessId());
    std::cout << "[ crowded  ] " << crowded.Summary().toStdString() << "; server threads " << threadsQuiet << " -> "
              << threadsCrowded << "; bursts answered " << bursts.Answered() << ", refused " << bursts.Refused()
              << std::endl;
    EXPECT_TRUE(crowded.Errors.isEmpty()) << crowded.Errors.mid(0, 10).join('\n').toStdString();
    EXPECT_EQ(crowded.Sales, kTills * sales);
    // Generous, for a loaded machine and the sanitizers: the figures themselves are the benchmark's.
    EXPECT_LE(crowded.ItemPercentile(99), 3 * quiet.ItemPercentile(99) + 250);
    EXPECT_LE(threadsCrowded, threadsQuiet + 4);
    EXPECT_GT(bursts.Answered(), 0);
    EXPECT_EQ(slow.Closed(), 0);

    QElapsedTimer stopping;
    stopping.start();
    server.Terminate();
    // Ended by itself, in time. Its exit code is not checked here: after sales
    // that signed invoices, LeakSanitizer reports OpenSSL's own allocations at
    // exit (indirect only); the clean exit is checked by the server tests.
    EXPECT_NE(server.WaitFinished(), -1) << server.Log().right(3000).toStdString();
    std::cout << "[ stop     ] SIGTERM to exit: " << stopping.elapsed() << " ms" << std::endl;
    EXPECT_LT(stopping.elapsed(), 5000);
}
