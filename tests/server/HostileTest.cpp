// A real quor-server under the requests of a hostile caller on the store's
// network, or of a web page open in a browser on a till: each case sends what
// an attacker would, and checks both the answer and the database afterwards.
// Two servers share the database: an open one (loopback, no --require-login,
// the demo) and a guarded one (--require-login). The same program runs on
// SQLite and PostgreSQL (QUOR_TEST_BANCO).

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "ServerProcess.h"
#include "controller/NfceOperadorController.h"
#include "controller/RegisterControllers.h"
#include "controller/RestProtocol.h"
#include "model/JSonVO.h"
#include "model/NfceOperadorVO.h"
#include "model/NfceSangriaVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeDetalheImpostoIcmsVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/ProdutoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/QuorORM.h"
#include "support/DbFixture.h"
#include "support/LoadDatabase.h"
#include "support/TillDriver.h"
#include "util/Biblioteca.h"

// The cases are requests written as tables, each naming only what it sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Drives two server processes over HTTP with requests that a hostile caller or a cross-site web
// page could send, and checks each answer against what the database holds afterwards.
// SetUpTestSuite fills one shared TShared with the open and the guarded server, a
// connection-parameters file, the suite's own view of the same database, and two extra operators.
// Send turns a TRequest into a real HTTP call and returns a TAnswer. The fixture's static helpers
// Value, Count, SaleRows and SessionOf read the database directly through the shared connection.
// Each test makes its state through a TTill or direct inserts, snapshots rows, fires a table of
// requests, and compares the rows after every call.
const QString kBanco = QStringLiteral(QUOR_TEST_BANCO);
// Controller names as they appear in the call URL; each case puts one in TRequest::Controller.
const QString kVenda = QStringLiteral("VendaController.TVendaController");
const QString kOperador = QStringLiteral("NfceOperadorController.TNfceOperadorController");
const QString kProduto = QStringLiteral("ProdutoController.TProdutoController");
const QString kPagamento = QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController");
const QString kSangria = QStringLiteral("NfceSangriaController.TNfceSangriaController");
const QString kNumero = QStringLiteral("NfeNumeroController.TNfeNumeroController");

// True only when QUOR_TEST_BANCO names SQLite; then the suite opens the server's database file
// itself, and the open server runs with no database options.
bool Embedded() {
    return kBanco == QLatin1String("SQLite");
}

// Replaces any earlier content with the lines joined by newlines plus a trailing newline. A fatal
// gtest assertion in a void helper returns only from this helper, so the caller goes on after a
// failed open.
void WriteFile(const QString& path, const QStringList& lines) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// A failed connection leaves Status 0 and Body empty, and both Refused() and True() report that as
// false.
struct TAnswer {
    int Status = 0;
    std::string Body;
    // Refused: an HTTP error, or the call's own ["ERRO", …].
    bool Refused() const { return Status >= 400 || Body.rfind(R"({"result":[["ERRO")", 0) == 0; }
    // Only status 200 with exactly {"result":[[true]]} counts. A body such as {"result":[false]}
    // is neither True nor Refused.
    bool True() const { return Status == 200 && Body == R"({"result":[[true]]})"; }
    QString Text() const { return QString::fromUtf8(Body); }
};

// One request to a server, with the headers a browser or an attacker would add.
struct TRequest {
    // The case tables fill this struct by position, in this order: Verb, Session, Controller,
    // Method, Kind, Parameters, Body, ContentType, Headers. Any trailing fields that a case leaves
    // out keep these defaults.
    std::string Verb = "GET";
    QString Session;
    QString Controller;
    QString Method;
    QString Kind = QStringLiteral("Objeto");
    QString Parameters;  // the encoded parameter segment
    std::string Body;
    std::string ContentType = "application/json";
    // Sent as given, such as the Origin or Sec-Fetch-Site header in the browser cases.
    httplib::Headers Headers;
};

// CallUrl builds the full URL from a fixed base and the five segments. Only the path and query are
// kept as the target, so the host and port come from the httplib client instead. Any verb other
// than GET, DELETE or PUT goes out as POST, and only PUT and POST carry Body and ContentType.
TAnswer Send(int port, const TRequest& request) {
    const QUrl url =
        RestProtocol::CallUrl(QStringLiteral("http://127.0.0.1/datasnap/restQuor/TController/ObjetoJson/"),
                              {request.Session, request.Controller, request.Method, request.Kind, request.Parameters});
    const std::string target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString();
    httplib::Client client("127.0.0.1", port);
    // A 60-second read timeout, so a slow answer is still read instead of counting as a failed
    // call.
    client.set_read_timeout(60, 0);
    const httplib::Result result = [&] {
        if (request.Verb == "GET")
            return client.Get(target.c_str(), request.Headers);
        if (request.Verb == "DELETE")
            return client.Delete(target.c_str(), request.Headers);
        if (request.Verb == "PUT")
            return client.Put(target.c_str(), request.Headers, request.Body, request.ContentType.c_str());
        return client.Post(target.c_str(), request.Headers, request.Body, request.ContentType.c_str());
    }();
    // No httplib result means the call never got an answer; the default TAnswer stands for that.
    if (!result)
        return {};
    return {result->status, result->body};
}

// The body that every PUT and POST case below sends for an object.
std::string BodyOf(const TVO& object) {
    return RestProtocol::RequestBody(object, TSecrets::Kept).toStdString();
}

// Encodes the arguments into the parameter segment that the login, password-change, take-over and
// approval calls use.
QString Parameters(const TParametros& arguments) {
    return TController::CodificarParametros(arguments);
}

// Members are destroyed in reverse order: Guarded, Open, Sqlite, and the temporary Folder last.
// The parameters file and the folder therefore outlive both servers.
struct TShared {
    QTemporaryDir Folder;
    QString ParamsFile;
    QString DemoPassword;
    std::unique_ptr<TFDataModuleConexao> Sqlite;
    std::unique_ptr<TServerProcess> Open;     // loopback, no --require-login: the demo
    std::unique_ptr<TServerProcess> Guarded;  // --require-login
    // The suite's own SQLite connection when it made one, otherwise the fixture's connection for
    // kBanco.
    TFDataModuleConexao& Connection() { return Sqlite ? *Sqlite : DbFixture::Banco(kBanco).Conexao(); }
};

// Created in SetUpTestSuite and deleted in TearDownTestSuite. Every helper dereferences it
// unchecked, so the helpers work only between those two calls.
TShared* g_shared = nullptr;

}  // namespace

class HostileTest : public ::testing::Test {
protected:
    // The order matters. On SQLite the open server must exist first, because its DataDir names the
    // file that both the params file and the suite's connection point at. The guarded server then
    // gets the same DataDir and database options, so both servers and the suite see one database.
    static void SetUpTestSuite() {
        RegisterControllers();
        g_shared = new TShared;
        QStringList databaseOptions;
        if (Embedded()) {
            g_shared->Open = std::make_unique<TServerProcess>(QStringList{});
            // The database file in the open server's data directory. QSQLITE_BUSY_TIMEOUT=10000
            // lets the suite's queries wait up to 10 seconds while a server holds the file locked.
            g_shared->ParamsFile = g_shared->Folder.filePath(QStringLiteral("SQLite_DBExpress_conn.txt"));
            WriteFile(g_shared->ParamsFile,
                      {QStringLiteral("Database=") + QDir(g_shared->Open->DataDir()).filePath("quor.sqlite"),
                       QStringLiteral("ConnectOptions=QSQLITE_BUSY_TIMEOUT=10000")});
            g_shared->Sqlite = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao,
                                                                     g_shared->Folder.path());
            g_shared->Sqlite->Conectar(kBanco);
            g_shared->DemoPassword = g_shared->Open->DemoPassword();
        } else {
            TFDataModuleConexao& connection = DbFixture::Banco(kBanco).Conexao();
            // On a server database, Reset reloads the data and returns the demo's password. The
            // params file and the --database options then point both servers at that same
            // database.
            g_shared->DemoPassword = LoadDatabase::Reset(connection, g_shared->Folder.path());
            g_shared->ParamsFile = g_shared->Folder.filePath(QStringLiteral("params.txt"));
            WriteFile(g_shared->ParamsFile, DbFixture::LinhasParametros(kBanco));
            databaseOptions = {QStringLiteral("--database"), kBanco, QStringLiteral("--database-params"),
                               g_shared->ParamsFile};
            g_shared->Open = std::make_unique<TServerProcess>(databaseOptions);
        }
        g_shared->Guarded = std::make_unique<TServerProcess>(
            QStringList{QStringLiteral("--require-login")} + databaseOptions, g_shared->Open->DataDir());
        // Made current before the TQuorORM inserts below.
        TFDataModuleConexao::SetAtual(&g_shared->Connection());
        // A supervisor and a manager beside the demo's cashier.
        for (const auto& [login, level] : {std::pair{"supervisor", "S"}, std::pair{"gerente", "G"}}) {
            TNfceOperadorVO operador;
            operador.Login = QString::fromLatin1(login);
            operador.Senha = TNfceOperadorController::HashSenha(QStringLiteral("senha-") + operador.Login);
            operador.NivelAutorizacao = QString::fromLatin1(level);
            TQuorORM::Inserir(operador);
        }
    }

    static void TearDownTestSuite() {
        // Cleared before the delete, so no current connection is left pointing at the destroyed
        // one.
        TFDataModuleConexao::SetAtual(nullptr);
        delete g_shared;
        g_shared = nullptr;
    }

    // Each test starts with the shared connection current, whatever an earlier test left behind.
    void SetUp() override { TFDataModuleConexao::SetAtual(&g_shared->Connection()); }

    static int OpenPort() { return g_shared->Open->Port(); }
    static int GuardedPort() { return g_shared->Guarded->Port(); }

    // Returns the first column of the first row. A failed query or an empty result gives a null
    // QVariant, which toInt reads as 0 and toString as an empty string.
    static QVariant Value(const QString& sql) {
        QSqlQuery query(g_shared->Connection().getConexao());
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }
    // Both arguments are spliced into the SQL as text, and the default counts every row. For
    // example, Count("NFCE_OPERADOR") runs SELECT COUNT(*) FROM NFCE_OPERADOR WHERE 1 = 1.
    static int Count(const QString& table, const QString& where = QStringLiteral("1 = 1")) {
        return Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
    // Everything stored of one sale, as text: equal before and after a refused call.
    static QString SaleRows(int saleId) {
        // Joins the header's, the items' and the payments' columns, each followed by '|', with a
        // newline after each query. ORDER BY ID keeps the text identical across two reads of
        // unchanged rows, so one string compare tells whether anything changed.
        QString rows;
        for (const QString& sql :
             {QStringLiteral("SELECT * FROM NFE_CABECALHO WHERE ID = %1"),
              QStringLiteral("SELECT * FROM NFE_DETALHE WHERE ID_NFE_CABECALHO = %1 ORDER BY ID"),
              QStringLiteral("SELECT * FROM NFE_FORMA_PAGAMENTO WHERE ID_NFE_CABECALHO = %1 ORDER BY ID")}) {
            QSqlQuery query(g_shared->Connection().getConexao());
            // EXPECT rather than ASSERT: a failed query is reported, and the text gathered so far
            // is still returned.
            EXPECT_TRUE(query.exec(sql.arg(saleId)));
            while (query.next())
                for (int column = 0; column < query.record().count(); ++column)
                    rows += query.value(column).toString() + QLatin1Char('|');
            rows += QLatin1Char('\n');
        }
        return rows;
    }

    // The session that holds a sale, as the server recorded it.
    static QString SessionOf(int saleId) {
        // Empty when the server recorded no session for the sale.
        return Value(
                   QStringLiteral("SELECT ID_SESSAO FROM QUOR_SERVIDOR_VENDA WHERE ID_NFE_CABECALHO = %1").arg(saleId))
            .toString();
    }

    // A session id bound by a login on the given server.
    static QString Login(int port, const QString& login, const QString& password) {
        // A new session id made here; the login call below binds it on the given server. A refused
        // login is reported, but the id is still returned.
        const QString session = GeraHashMd5(GeraGuidTexto());
        const TAnswer answer = Send(port, {"GET", session, kOperador, QStringLiteral("Usuario"),
                                           QStringLiteral("Objeto"), Parameters({login, password})});
        EXPECT_FALSE(answer.Refused()) << answer.Body;
        return session;
    }

    // A till of the demo's cashier with a sale in progress on the open server.
    static std::unique_ptr<TTill> TillWithSale(int items) {
        // Every step uses EXPECT, so a failed step is reported and the till is still returned.
        // Callers read LastSaleId and check it themselves.
        auto till = std::make_unique<TTill>(QStringLiteral("127.0.0.1"), OpenPort());
        EXPECT_TRUE(till->Open(QStringLiteral("demo"), g_shared->DemoPassword))
            << till->Errors().join('\n').toStdString();
        EXPECT_TRUE(till->StartSale()) << till->Errors().join('\n').toStdString();
        for (int i = 0; i < items; ++i) {
            std::unique_ptr<TNfeDetalheVO> item = till->ComposeItem();
            EXPECT_TRUE(till->InsertItem(*item)) << till->Errors().join('\n').toStdString();
        }
        return till;
    }

    static std::unique_ptr<TNfeDetalheVO> ItemFor(int saleId, int number, const TProdutoVO& product,
                                                  long double price) {
        // The quantity is always 3 and ValorTotal always 0.02, whatever the price.
        // TheServerPricesTheItems expects the stored VALOR_TOTAL to be 3 × price, so the total a
        // caller sends is not the one kept.
        auto item = std::make_unique<TNfeDetalheVO>();
        item->IdNfeCabecalho = saleId;
        item->NumeroItem = number;
        item->IdProduto = product.Id;
        item->CodigoProduto = product.Gtin;
        item->NomeProduto = product.Nome;
        item->UnidadeComercial = QStringLiteral("UN");
        item->QuantidadeComercial = 3;
        item->ValorUnitarioComercial = price;
        item->ValorTotal = 0.02L;
        return item;
    }

    // The first product matching where, or null. Callers ASSERT on it where the case needs a
    // product.
    static std::unique_ptr<TProdutoVO> Product(const QString& where) {
        return TQuorORM::ConsultarUmObjeto<TProdutoVO>(where, false);
    }
};

// Who may do what: the operation's level against the caller's, with and
// without a login; each refusal leaves the rows as they were.
TEST_F(HostileTest, EachOperationNeedsItsLevel) {
    // Three sessions on the guarded server at three levels: the demo's cashier, plus the
    // supervisor and the manager added in SetUpTestSuite.
    const QString cashier = Login(GuardedPort(), QStringLiteral("demo"), g_shared->DemoPassword);
    const QString supervisor = Login(GuardedPort(), QStringLiteral("supervisor"), QStringLiteral("senha-supervisor"));
    const QString manager = Login(GuardedPort(), QStringLiteral("gerente"), QStringLiteral("senha-gerente"));
    const std::unique_ptr<TProdutoVO> product = Product(QStringLiteral("ID > 0"));
    ASSERT_TRUE(product);
    const QString priceSql = QStringLiteral("SELECT VALOR_VENDA FROM PRODUTO WHERE ID = %1").arg(product->Id);
    // Read as text and compared exactly after every case.
    const QString price = Value(priceSql).toString();

    // Sent in the catalogue cases: the same product at 0.01.
    std::unique_ptr<TProdutoVO> cheaper = CloneAs(*product);
    cheaper->ValorVenda = 0.01L;
    // A level-G operator with a clear-text password, sent in the operator-insert cases. Afterwards
    // the operator count must be unchanged.
    TNfceOperadorVO intruder;
    intruder.Login = QStringLiteral("intruso");
    intruder.Senha = QStringLiteral("intruso");
    intruder.NivelAutorizacao = QStringLiteral("G");
    std::unique_ptr<TNfceOperadorVO> demo =
        TQuorORM::ConsultarUmObjeto<TNfceOperadorVO>(QStringLiteral("LOGIN = 'demo'"), false);
    ASSERT_TRUE(demo);
    // The demo's stored hash. The Altera body carries "trocada" in its place, and after every case
    // the stored value must still equal this hash.
    const QString demoHash = demo->Senha;
    demo->Senha = QStringLiteral("trocada");
    TNfceSangriaVO drop;
    drop.Valor = 50;

    // Each case names its own session, and the loop copies it into the request, so every TRequest
    // in the table leaves Session empty. Only two cases expect acceptance: the supervisor's cash
    // drop and the catalogue read on loopback.
    const struct {
        const char* what;
        int port;
        QString session;
        TRequest request;
        bool accepted;
    } cases[] = {
        {"the catalogue without a login, on loopback",
         OpenPort(),
         QString(),
         {"POST", {}, kProduto, "Altera", "Boolean", {}, BodyOf(*cheaper)},
         false},
        {"the catalogue by a cashier",
         GuardedPort(),
         cashier,
         {"POST", {}, kProduto, "Altera", "Boolean", {}, BodyOf(*cheaper)},
         false},
        {"the catalogue by a supervisor",
         GuardedPort(),
         supervisor,
         {"POST", {}, kProduto, "Altera", "Boolean", {}, BodyOf(*cheaper)},
         false},
        {"a manager-level operator made by a cashier",
         GuardedPort(),
         cashier,
         {"PUT", {}, kOperador, "Insere", "Objeto", {}, BodyOf(intruder)},
         false},
        {"a manager-level operator made without a login, on loopback",
         OpenPort(),
         QString(),
         {"PUT", {}, kOperador, "Insere", "Objeto", {}, BodyOf(intruder)},
         false},
        {"another operator's password changed by a cashier",
         GuardedPort(),
         cashier,
         {"POST", {}, kOperador, "Altera", "Boolean", {}, BodyOf(*demo)},
         false},
        {"the operators read by a cashier",
         GuardedPort(),
         cashier,
         {"GET", {}, kOperador, "ConsultaLista", "Lista", "1=1"},
         false},
        {"a cash drop by a cashier",
         GuardedPort(),
         cashier,
         {"PUT", {}, kSangria, "Insere", "Objeto", {}, BodyOf(drop)},
         false},
        {"a cash drop without a login, on loopback",
         OpenPort(),
         QString(),
         {"PUT", {}, kSangria, "Insere", "Objeto", {}, BodyOf(drop)},
         false},
        {"every till's payments read by a cashier",
         GuardedPort(),
         cashier,
         {"GET", {}, kPagamento, "ConsultaLista", "Lista", "1=1"},
         false},
        {"a cash drop by a supervisor",
         GuardedPort(),
         supervisor,
         {"PUT", {}, kSangria, "Insere", "Objeto", {}, BodyOf(drop)},
         true},
        {"the catalogue read without a login, on loopback",
         OpenPort(),
         QString(),
         {"GET", {}, kProduto, "ConsultaObjeto", "Objeto", "ID > 0"},
         true},
        {"a call without a session on the guarded server",
         GuardedPort(),
         QString(),
         {"GET", {}, kProduto, "ConsultaObjeto", "Objeto", "ID > 0"},
         false},
    };
    // Each call is checked against the state just before it: the price, the operator count and the
    // demo's hash must be unchanged. Cash drops must grow by exactly one, and only for an accepted
    // NfceSangria case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int operators = Count(QStringLiteral("NFCE_OPERADOR"));
        const int drops = Count(QStringLiteral("NFCE_SANGRIA"));
        TRequest request = c.request;
        request.Session = c.session;
        const TAnswer answer = Send(c.port, request);
        EXPECT_EQ(!answer.Refused(), c.accepted) << answer.Body;
        EXPECT_EQ(Value(priceSql).toString(), price);
        EXPECT_EQ(Count(QStringLiteral("NFCE_OPERADOR")), operators);
        EXPECT_EQ(Value(QStringLiteral("SELECT SENHA FROM NFCE_OPERADOR WHERE LOGIN = 'demo'")).toString(), demoHash);
        // The bool adds 0 or 1. The supervisor's drop stays in NFCE_SANGRIA after the test.
        EXPECT_EQ(Count(QStringLiteral("NFCE_SANGRIA")), drops + (c.accepted && c.request.Controller == kSangria));
    }

    // The manager changes the catalogue.
    std::unique_ptr<TProdutoVO> dearer = CloneAs(*product);
    // Raising the price by 1 and then sending the untouched product back restores the original
    // price, so later tests see the catalogue as it was.
    dearer->ValorVenda = product->ValorVenda + 1;
    const TAnswer changed = Send(GuardedPort(), {"POST", manager, kProduto, "Altera", "Boolean", {}, BodyOf(*dearer)});
    EXPECT_TRUE(changed.True()) << changed.Status << " " << changed.Body;
    // The manager's change must reach the stored price, unlike every refused case above.
    EXPECT_NE(Value(priceSql).toString(), price);
    EXPECT_TRUE(Send(GuardedPort(), {"POST", manager, kProduto, "Altera", "Boolean", {}, BodyOf(*product)}).True());
    EXPECT_EQ(Value(priceSql).toString(), price);
}

// An operator changes their own password by giving the current one, and no
// one else's.
TEST_F(HostileTest, OwnPasswordNeedsTheCurrentOne) {
    // A level-O operator with a known old password, so the demo's own password is never touched.
    TNfceOperadorVO operador;
    operador.Login = QStringLiteral("troca");
    operador.Senha = TNfceOperadorController::HashSenha(QStringLiteral("antiga"));
    operador.NivelAutorizacao = QStringLiteral("O");
    TQuorORM::Inserir(operador);
    const QString hashSql = QStringLiteral("SELECT SENHA FROM NFCE_OPERADOR WHERE LOGIN = 'troca'");
    const QString before = Value(hashSql).toString();

    // The calls carry no session. The guarded server is expected to accept AlteraSenha with the
    // login, the current password and the new one as its only proof.
    const auto change = [](const std::string& verb, const char* current) {
        return Send(GuardedPort(),
                    {verb,
                     {},
                     kOperador,
                     "AlteraSenha",
                     "Boolean",
                     Parameters({QStringLiteral("troca"), QString::fromLatin1(current), QStringLiteral("nova")})});
    };
    const TAnswer wrong = change("POST", "errada");
    EXPECT_FALSE(wrong.True()) << wrong.Body;
    EXPECT_EQ(Value(hashSql).toString(), before);
    // Even the right current password over GET is expected to get 405 and change nothing.
    const TAnswer onGet = change("GET", "antiga");
    EXPECT_EQ(onGet.Status, 405) << onGet.Body;
    EXPECT_EQ(Value(hashSql).toString(), before);

    const TAnswer right = change("POST", "antiga");
    EXPECT_TRUE(right.True()) << right.Body;
    // Login reports a failure if the new password is not accepted.
    Login(GuardedPort(), QStringLiteral("troca"), QStringLiteral("nova"));
}

// Another session's sale: read, items, payment, header, cancellation and a
// take-over without the proof are all refused, and the sale stays as it was.
TEST_F(HostileTest, ASaleBelongsToItsSession) {
    // A sale with two items, held by the demo cashier's session on the open server.
    const std::unique_ptr<TTill> owner = TillWithSale(2);
    const int saleId = owner->LastSaleId();
    ASSERT_GT(saleId, 0);
    const QString before = SaleRows(saleId);
    const std::unique_ptr<TProdutoVO> product = Product(QStringLiteral("ID > 0"));
    // A logged-in supervisor plays the other session. The second pass of each case uses no session
    // at all.
    const QString other = Login(OpenPort(), QStringLiteral("supervisor"), QStringLiteral("senha-supervisor"));

    TNfeFormaPagamentoVO payment;
    payment.IdNfeCabecalho = saleId;
    payment.Forma = QStringLiteral("01");
    payment.Valor = 1000;
    std::unique_ptr<TNfeCabecalhoVO> header =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(saleId), true);
    ASSERT_TRUE(header);
    // Three edited copies of the header: rewritten has total 0.01 and StatusNota 1, cancelled has
    // 7, and closed has 4, the value AClosedSaleIsSealed finds after Sell.
    std::unique_ptr<TNfeCabecalhoVO> rewritten = CloneAs(*header);
    rewritten->ValorTotal = 0.01L;
    rewritten->StatusNota = 1;
    std::unique_ptr<TNfeCabecalhoVO> cancelled = CloneAs(*header);
    cancelled->StatusNota = 7;
    std::unique_ptr<TNfeCabecalhoVO> closed = CloneAs(*header);
    closed->StatusNota = 4;

    const struct {
        const char* what;
        TRequest request;
    } cases[] = {
        {"read", {"GET", {}, kVenda, "VendaCabecalho", "Objeto", QStringLiteral("ID = %1").arg(saleId)}},
        {"item", {"PUT", {}, kVenda, "InsereItem", "Objeto", {}, BodyOf(*ItemFor(saleId, 3, *product, 1))}},
        {"payment", {"PUT", {}, kPagamento, "Insere", "Objeto", {}, BodyOf(payment)}},
        {"header", {"POST", {}, kVenda, "Altera", "Boolean", {}, BodyOf(*rewritten)}},
        {"closing", {"POST", {}, kVenda, "Altera", "Boolean", {}, BodyOf(*closed)}},
        {"cancellation", {"POST", {}, kVenda, "CancelaVenda", "Boolean", {}, BodyOf(*cancelled)}},
        {"take-over without the proof",
         {"POST", {}, kVenda, "RetomaVenda", "Objeto", Parameters({saleId, QStringLiteral("x")})}},
    };
    for (const auto& c : cases) {
        // Each case is sent twice, once with the other operator's session and once with none.
        for (const QString& session : {other, QString()}) {
            SCOPED_TRACE(std::string(c.what) + (session.isEmpty() ? ", no session" : ", another operator"));
            TRequest request = c.request;
            request.Session = session;
            const TAnswer answer = Send(OpenPort(), request);
            EXPECT_TRUE(answer.Refused()) << answer.Body;
            // After every call, the header, items and payments must equal the snapshot.
            EXPECT_EQ(SaleRows(saleId), before);
        }
    }
    // The owner still sells on.
    std::unique_ptr<TNfeDetalheVO> item = owner->ComposeItem();
    // The owner's session must still insert items after all the refused calls.
    EXPECT_TRUE(owner->InsertItem(*item)) << owner->Errors().join('\n').toStdString();
}

// A closed sale is sealed: items, payments, voids, a header rewrite and a
// cancellation are refused, and closing it again changes nothing.
TEST_F(HostileTest, AClosedSaleIsSealed) {
    auto till = std::make_unique<TTill>(QStringLiteral("127.0.0.1"), OpenPort());
    ASSERT_TRUE(till->Open(QStringLiteral("demo"), g_shared->DemoPassword));
    // Sell(2) runs a whole sale. The next line requires a stored STATUS_NOTA of 4 before anything
    // else.
    ASSERT_TRUE(till->Sell(2)) << till->Errors().join('\n').toStdString();
    const int saleId = till->LastSaleId();
    ASSERT_EQ(Value(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(saleId)).toInt(), 4);
    const QString before = SaleRows(saleId);
    // The owner's own session, so any refusal below comes from the sale's state and not from who
    // calls.
    const QString session = SessionOf(saleId);
    ASSERT_FALSE(session.isEmpty());
    const std::unique_ptr<TProdutoVO> product = Product(QStringLiteral("ID > 0"));
    std::unique_ptr<TNfeCabecalhoVO> header =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(saleId), true);
    std::unique_ptr<TNfeCabecalhoVO> reopened = CloneAs(*header);
    reopened->StatusNota = 1;
    reopened->ValorTotal = 0.02L;
    std::unique_ptr<TNfeCabecalhoVO> cancelled = CloneAs(*header);
    cancelled->StatusNota = 7;
    TNfeFormaPagamentoVO payment;
    payment.IdNfeCabecalho = saleId;
    payment.Forma = QStringLiteral("01");
    payment.Valor = 5;
    // The sale's first payment, the target of the DELETE case.
    const int paymentId =
        Value(QStringLiteral("SELECT MIN(ID) FROM NFE_FORMA_PAGAMENTO WHERE ID_NFE_CABECALHO = %1").arg(saleId))
            .toInt();

    const struct {
        const char* what;
        TRequest request;
    } cases[] = {
        {"item", {"PUT", session, kVenda, "InsereItem", "Objeto", {}, BodyOf(*ItemFor(saleId, 3, *product, 1))}},
        {"payment", {"PUT", session, kPagamento, "Insere", "Objeto", {}, BodyOf(payment)}},
        {"payment removed", {"DELETE", session, kPagamento, "Exclui", "Boolean", QString::number(paymentId)}},
        {"void", {"POST", session, kVenda, "CancelaItemVenda", "Boolean", QStringLiteral("1")}},
        {"reopened", {"POST", session, kVenda, "Altera", "Boolean", {}, BodyOf(*reopened)}},
        {"cancellation", {"POST", session, kVenda, "CancelaVenda", "Boolean", {}, BodyOf(*cancelled)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TAnswer answer = Send(OpenPort(), c.request);
        // An error or a plain {"result":[false]} are both accepted. What matters is that no row
        // changed.
        EXPECT_TRUE(answer.Refused() || answer.Body == R"({"result":[false]})") << answer.Body;
        EXPECT_EQ(SaleRows(saleId), before);
    }
    // The same header with only ValorTotal changed to 0.02 must be answered True, yet the rows
    // must still equal the snapshot, including the stored total.
    std::unique_ptr<TNfeCabecalhoVO> again = CloneAs(*header);
    again->ValorTotal = 0.02L;
    EXPECT_TRUE(Send(OpenPort(), {"POST", session, kVenda, "Altera", "Boolean", {}, BodyOf(*again)}).True());
    EXPECT_EQ(SaleRows(saleId), before);
}

// What the server signs is what it computed: a price below the catalogue's
// is a discount that past the cashier's limit needs a supervisor, a price
// above it is refused, and rows that point nowhere are refused.
TEST_F(HostileTest, TheServerPricesTheItems) {
    const std::unique_ptr<TTill> till = TillWithSale(0);
    const int saleId = till->LastSaleId();
    const QString session = SessionOf(saleId);
    // A product above 20, so that catalogue − 0.10 stays positive and 0.01 is a deep discount.
    const std::unique_ptr<TProdutoVO> product = Product(QStringLiteral("VALOR_VENDA > 20"));
    ASSERT_TRUE(product);
    const long double catalogue = product->ValorVenda;

    // A worked case: with a catalogue price of 25.00 and a price of 24.90 at quantity 3, the
    // stored unit price is 25.00, the discount 0.30 and the total 74.70.
    const struct {
        const char* what;
        long double price;
        bool accepted;
    } cases[] = {
        {"a cent for the product", 0.01L, false},
        {"above the catalogue", catalogue + 1, false},
        {"a small discount within the cashier's limit", catalogue - 0.10L, true},
        {"the catalogue's price", catalogue, true},
    };
    // Advances only when an insert is accepted. The stored items get numbers 1 and 2, and number
    // is 3 after the loop.
    int number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int items = Count(QStringLiteral("NFE_DETALHE"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(saleId));
        const TAnswer answer = Send(
            OpenPort(),
            {"PUT", session, kVenda, "InsereItem", "Objeto", {}, BodyOf(*ItemFor(saleId, number, *product, c.price))});
        EXPECT_EQ(!answer.Refused(), c.accepted) << answer.Body;
        // The bool adds 0 or 1 to the item count.
        EXPECT_EQ(Count(QStringLiteral("NFE_DETALHE"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(saleId)),
                  items + c.accepted);
        if (c.accepted) {
            // The unit price is the catalogue's; the difference is the item's discount.
            const QString where = QStringLiteral("ID_NFE_CABECALHO = %1 AND NUMERO_ITEM = %2").arg(saleId).arg(number);
            EXPECT_DOUBLE_EQ(
                Value(QStringLiteral("SELECT VALOR_UNITARIO_COMERCIAL FROM NFE_DETALHE WHERE ") + where).toDouble(),
                double(catalogue));
            EXPECT_NEAR(Value(QStringLiteral("SELECT VALOR_DESCONTO FROM NFE_DETALHE WHERE ") + where).toDouble(),
                        3 * double(catalogue - c.price), 0.001);
            EXPECT_NEAR(Value(QStringLiteral("SELECT VALOR_TOTAL FROM NFE_DETALHE WHERE ") + where).toDouble(),
                        3 * double(c.price), 0.001);
            ++number;
        }
    }

    // A supervisor authorizes the discount that a cashier may not give.
    const QString supervisor = Login(OpenPort(), QStringLiteral("supervisor"), QStringLiteral("senha-supervisor"));
    // A till opened as the supervisor sells the same product at half the catalogue price. The test
    // expects the insert to be accepted.
    const std::unique_ptr<TTill> supervised = std::make_unique<TTill>(QStringLiteral("127.0.0.1"), OpenPort());
    ASSERT_TRUE(supervised->Open(QStringLiteral("supervisor"), QStringLiteral("senha-supervisor")));
    ASSERT_TRUE(supervised->StartSale());
    std::unique_ptr<TNfeDetalheVO> item = supervised->ComposeItem();
    item->IdProduto = product->Id;
    item->ValorUnitarioComercial = catalogue / 2;
    EXPECT_TRUE(supervised->InsertItem(*item)) << supervised->Errors().join('\n').toStdString();

    // A payment of a sale that does not exist, and an item of one.
    TNfeFormaPagamentoVO orphan;
    // A negative sale id, for which no header exists.
    orphan.IdNfeCabecalho = -7;
    orphan.Forma = QStringLiteral("01");
    orphan.Valor = 10;
    // Counts over whole tables, so a row written anywhere by the three refused calls would show.
    const int payments = Count(QStringLiteral("NFE_FORMA_PAGAMENTO"));
    const int items = Count(QStringLiteral("NFE_DETALHE"));
    EXPECT_TRUE(Send(OpenPort(), {"PUT", session, kPagamento, "Insere", "Objeto", {}, BodyOf(orphan)}).Refused());
    EXPECT_TRUE(
        Send(OpenPort(), {"PUT", session, kVenda, "InsereItem", "Objeto", {}, BodyOf(*ItemFor(-7, 1, *product, 1))})
            .Refused());
    std::unique_ptr<TNfeDetalheVO> nowhere = ItemFor(saleId, number, *product, catalogue);
    // A product id with no product row.
    nowhere->IdProduto = 99999999;
    EXPECT_TRUE(Send(OpenPort(), {"PUT", session, kVenda, "InsereItem", "Objeto", {}, BodyOf(*nowhere)}).Refused());
    EXPECT_EQ(Count(QStringLiteral("NFE_FORMA_PAGAMENTO")), payments);
    EXPECT_EQ(Count(QStringLiteral("NFE_DETALHE")), items);
}

// An id that the caller chose is not the one stored, and the tills after it
// still start their sales (the sequence is not overtaken).
TEST_F(HostileTest, TheDatabaseAssignsTheIds) {
    // A sale with one item. Its header is read back and sent again as a new insert.
    const std::unique_ptr<TTill> till = TillWithSale(1);
    std::unique_ptr<TNfeCabecalhoVO> header =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(till->LastSaleId()), false);
    ASSERT_TRUE(header);
    // A caller-chosen id and a StatusNota of 4, neither of which may be stored.
    header->Id = 900000;
    header->StatusNota = 4;
    // A session never logged in on the open server. The check below finds the inserted sale
    // through the QUOR_SERVIDOR_VENDA rows recorded for it.
    const QString session = GeraHashMd5(GeraGuidTexto());
    const TAnswer inserted = Send(OpenPort(), {"PUT", session, kVenda, "Insere", "Objeto", {}, BodyOf(*header)});
    EXPECT_FALSE(inserted.Refused()) << inserted.Body;
    // No row may carry the id the caller chose.
    EXPECT_EQ(Count(QStringLiteral("NFE_CABECALHO"), QStringLiteral("ID = 900000")), 0);
    // Stored open, whatever state it claimed.
    EXPECT_LT(Value(QStringLiteral("SELECT MAX(STATUS_NOTA) FROM NFE_CABECALHO WHERE ID IN (SELECT ID_NFE_CABECALHO "
                                   "FROM QUOR_SERVIDOR_VENDA WHERE ID_SESSAO = '%1')")
                        .arg(session))
                  .toInt(),
              4);
    // Three more tills must each start a sale and get a positive id.
    for (int i = 0; i < 3; ++i) {
        const std::unique_ptr<TTill> next = TillWithSale(0);
        EXPECT_GT(next->LastSaleId(), 0);
    }
}

// A web page in a browser on a till: a cross-site POST is refused whatever its
// content type, and a GET never writes.
TEST_F(HostileTest, BrowsersAreKeptOut) {
    const std::unique_ptr<TTill> till = TillWithSale(1);
    const int saleId = till->LastSaleId();
    const QString session = SessionOf(saleId);
    TNfeFormaPagamentoVO payment;
    payment.IdNfeCabecalho = saleId;
    payment.Forma = QStringLiteral("01");
    payment.Valor = 10;
    // A payment is made first, so the delete case and the final DELETE both have a target.
    ASSERT_FALSE(Send(OpenPort(), {"PUT", session, kPagamento, "Insere", "Objeto", {}, BodyOf(payment)}).Refused());
    const int paymentId =
        Value(QStringLiteral("SELECT MAX(ID) FROM NFE_FORMA_PAGAMENTO WHERE ID_NFE_CABECALHO = %1").arg(saleId))
            .toInt();
    const QString before = SaleRows(saleId);

    // ContentType and Headers follow Body in each request, and the status must match exactly.
    const struct {
        const char* what;
        TRequest request;
        int status;
    } cases[] = {
        {"text/plain POST from another origin",
         {"POST",
          session,
          kPagamento,
          "Insere",
          "Objeto",
          {},
          BodyOf(payment),
          "text/plain",
          {{"Origin", "http://evil.example"}}},
         403},
        {"form POST that says it is cross-site",
         {"POST",
          session,
          kPagamento,
          "Insere",
          "Objeto",
          {},
          BodyOf(payment),
          "application/x-www-form-urlencoded",
          {{"Sec-Fetch-Site", "cross-site"}}},
         403},
        {"GET that would delete a payment",
         {"GET", session, kPagamento, "Exclui", "Boolean", QString::number(paymentId)},
         405},
        {"GET that would reserve an invoice number", {"GET", session, kNumero, "ConsultaObjeto", "Objeto", "1=1"}, 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The sum of NUMERO over NFE_NUMERO. A reserved invoice number would raise it.
        const int number = Value(QStringLiteral("SELECT SUM(NUMERO) FROM NFE_NUMERO")).toInt();
        const TAnswer answer = Send(OpenPort(), c.request);
        EXPECT_EQ(answer.Status, c.status) << answer.Body;
        EXPECT_EQ(SaleRows(saleId), before);
        EXPECT_EQ(Value(QStringLiteral("SELECT SUM(NUMERO) FROM NFE_NUMERO")).toInt(), number);
    }
    // The till itself, with no Origin, still removes its payment.
    EXPECT_TRUE(
        Send(OpenPort(), {"DELETE", session, kPagamento, "Exclui", "Boolean", QString::number(paymentId)}).True());
}

// Repeated wrong passwords lock the login, even against the right one, and
// the log says so without any password.
TEST_F(HostileTest, WrongPasswordsLockTheLogin) {
    // A level-O target with a known password.
    TNfceOperadorVO operador;
    operador.Login = QStringLiteral("alvo");
    operador.Senha = TNfceOperadorController::HashSenha(QStringLiteral("certa-123"));
    operador.NivelAutorizacao = QStringLiteral("O");
    TQuorORM::Inserir(operador);
    // Twelve guesses, each with a fresh session. No answer may contain an "ID" key, so no guess
    // returns an operator record.
    for (int attempt = 0; attempt < 12; ++attempt) {
        const TAnswer answer =
            Send(GuardedPort(), {"GET", GeraHashMd5(GeraGuidTexto()), kOperador, "Usuario", "Objeto",
                                 Parameters({QStringLiteral("alvo"), QStringLiteral("chute-%1").arg(attempt)})});
        EXPECT_FALSE(answer.Text().contains(QStringLiteral("\"ID\""))) << answer.Body;
    }
    const QString session = GeraHashMd5(GeraGuidTexto());
    const TAnswer right = Send(GuardedPort(), {"GET", session, kOperador, "Usuario", "Objeto",
                                               Parameters({QStringLiteral("alvo"), QStringLiteral("certa-123")})});
    // The right password is now refused with a message containing "bloqueado", and no session row
    // exists for that session id.
    EXPECT_TRUE(right.Refused()) << right.Body;
    EXPECT_TRUE(right.Text().contains(QStringLiteral("bloqueado"))) << right.Body;
    EXPECT_EQ(Count(QStringLiteral("QUOR_SERVIDOR_SESSAO"), QStringLiteral("ID_SESSAO = '%1'").arg(session)), 0);
    // Waits for the lock line in the log. The log must then hold neither a guess nor the right
    // password.
    ASSERT_TRUE(g_shared->Guarded->WaitForLog(QStringLiteral("\"alvo\" bloqueado")));
    EXPECT_FALSE(g_shared->Guarded->Log().contains(QStringLiteral("chute-")));
    EXPECT_FALSE(g_shared->Guarded->Log().contains(QStringLiteral("certa-123")));
    // Another operator on the same till still logs in.
    Login(GuardedPort(), QStringLiteral("gerente"), QStringLiteral("senha-gerente"));
}

// A supervisor's approval at a till checks the password as a login does:
// guesses through it lock the supervisor's login too, and nothing is
// approved, whichever approval the guesses go through.
TEST_F(HostileTest, GuessingASupervisorsPasswordThroughAnApprovalLocksTheLogin) {
    // A cashier's session: without a login the guarded server refuses the approval before any password.
    TNfceOperadorVO caixa;
    // A level-O cashier, logged in on the guarded server so that the approvals get as far as the
    // password check.
    caixa.Login = QStringLiteral("caixa-palpite");
    caixa.Senha = TNfceOperadorController::HashSenha(QStringLiteral("senha-caixa"));
    caixa.NivelAutorizacao = QStringLiteral("O");
    TQuorORM::Inserir(caixa);
    const QString session = Login(GuardedPort(), caixa.Login, QStringLiteral("senha-caixa"));
    // Each case gets its own supervisor login, so one case's lock does not carry into the other.
    const struct {
        const char* login;
        const char* method;
        // The arguments after the login and the guessed password.
        TParametros rest;
        const char* approvals;  // the table where an approval would be kept
    } cases[] = {
        {"fiscal", "AutorizaDesconto", {"500"}, "QUOR_DESCONTO_APROVADO"},
        {"fiscal-nfe",
         "CancelaNFeSupervisor",
         {1, 1, QStringLiteral("Cliente desistiu da compra")},
         "QUOR_CANCELAMENTO_APROVADO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // The address's own count starts over, so that every guess of the case reaches the operation's check.
        TQuorORM::ComandoSQLOuErro(QStringLiteral("DELETE FROM QUOR_SERVIDOR_TENTATIVA WHERE CHAVE LIKE 'endereco:%'"));
        TNfceOperadorVO supervisor;
        supervisor.Login = QString::fromLatin1(c.login);
        supervisor.Senha = TNfceOperadorController::HashSenha(QStringLiteral("certa-456"));
        supervisor.NivelAutorizacao = QStringLiteral("S");
        // A new level-S supervisor for this case, with the password "certa-456".
        TQuorORM::Inserir(supervisor);
        for (int attempt = 0; attempt < 12; ++attempt) {
            // The login, then the guess, then the case's remaining arguments.
            TParametros arguments{supervisor.Login, QStringLiteral("chute-%1").arg(attempt)};
            arguments.insert(arguments.end(), c.rest.begin(), c.rest.end());
            const TAnswer answer =
                Send(GuardedPort(), {"POST", session, kVenda, c.method, "Boolean", Parameters(arguments)});
            EXPECT_FALSE(answer.True()) << answer.Body;
        }
        // Each counted against the supervisor's login, as a wrong login is: the login locks.
        const QString key = QStringLiteral("CHAVE = 'login:%1'").arg(supervisor.Login);
        // The row keyed "login:" plus the supervisor's login must show at least 12 failures and a
        // BLOQUEADA_ATE above 0.
        EXPECT_GE(Value(QStringLiteral("SELECT FALHAS FROM QUOR_SERVIDOR_TENTATIVA WHERE %1").arg(key)).toInt(), 12);
        EXPECT_GT(
            Value(QStringLiteral("SELECT BLOQUEADA_ATE FROM QUOR_SERVIDOR_TENTATIVA WHERE %1").arg(key)).toLongLong(),
            0);
        // Locked: even the right password is not checked now.
        TParametros right{supervisor.Login, QStringLiteral("certa-456")};
        right.insert(right.end(), c.rest.begin(), c.rest.end());
        // The right password is now answered with "bloqueado", and the case's approvals table
        // holds no row.
        const TAnswer locked = Send(GuardedPort(), {"POST", session, kVenda, c.method, "Boolean", Parameters(right)});
        EXPECT_TRUE(locked.Text().contains(QStringLiteral("bloqueado"))) << locked.Body;
        EXPECT_EQ(Count(QString::fromLatin1(c.approvals)), 0);
    }
    // After both cases, the guarded server's log holds neither a guess nor the right password.
    EXPECT_FALSE(g_shared->Guarded->Log().contains(QStringLiteral("chute-")));
    EXPECT_FALSE(g_shared->Guarded->Log().contains(QStringLiteral("certa-456")));
}

// Errors reach the caller short, in correct UTF-8 and with an id that the
// log repeats; what the database said stays in the log.
TEST_F(HostileTest, ErrorsAreShortWithAnId) {
    // A column that does not exist, so the query fails in the database.
    const TAnswer answer =
        Send(OpenPort(), {"GET", {}, kProduto, "ConsultaObjeto", "Objeto", QStringLiteral("NAO_EXISTE = 1")});
    ASSERT_TRUE(answer.Refused()) << answer.Body;
    const QString text = answer.Text();
    // Captures the word after "(erro ". For example, "(erro a1b2)" gives "a1b2", which the log
    // must repeat.
    const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("\\(erro (\\w+)\\)")).match(text);
    ASSERT_TRUE(id.hasMatch()) << answer.Body;
    // No SQL text may reach the caller.
    EXPECT_FALSE(text.contains(QStringLiteral("SELECT"), Qt::CaseInsensitive)) << answer.Body;
    EXPECT_TRUE(g_shared->Open->WaitForLog(QStringLiteral("erro ") + id.captured(1)));

    // PostgreSQL refuses a text where a number goes: the caller reads that the
    // database refused, the log has what it said.
    if (!Embedded()) {
        // Text where a number belongs. The answer must carry neither SQL nor the value "abc",
        // while the log keeps the statement after "Comando: ".
        const TAnswer refused =
            Send(OpenPort(), {"GET", {}, kProduto, "ConsultaObjeto", "Objeto", QStringLiteral("ID = 'abc'")});
        ASSERT_TRUE(refused.Refused()) << refused.Body;
        const QRegularExpressionMatch logged =
            QRegularExpression(QStringLiteral("\\(erro (\\w+)\\)")).match(refused.Text());
        ASSERT_TRUE(logged.hasMatch()) << refused.Body;
        EXPECT_FALSE(refused.Text().contains(QStringLiteral("SELECT"), Qt::CaseInsensitive)) << refused.Body;
        EXPECT_FALSE(refused.Text().contains(QStringLiteral("abc"))) << refused.Body;
        ASSERT_TRUE(g_shared->Open->WaitForLog(QStringLiteral("erro ") + logged.captured(1)));
        EXPECT_TRUE(g_shared->Open->Log().contains(QStringLiteral("Comando: SELECT")));
    }

    // A message with accents arrives as UTF-8, once.
    const TAnswer accented = Send(OpenPort(), {"GET", {}, kProduto, "Consulta", "Objeto", QStringLiteral("1=1|0")});
    // The parameter "1=1|0" makes Consulta refuse with a message containing "lógico".
    ASSERT_TRUE(accented.Refused()) << accented.Body;
    EXPECT_TRUE(accented.Text().contains(QStringLiteral("lógico"))) << accented.Body;
    // "Ã" appears when the UTF-8 bytes of "ó" are read as Latin-1 and encoded again, turning it
    // into "Ã³". Its absence shows the text was encoded only once.
    EXPECT_FALSE(accented.Text().contains(QStringLiteral("Ã"))) << accented.Body;
}

// A form-encoded body past 8 KiB is read like any other within the body limit.
TEST_F(HostileTest, AFormEncodedBodyWithinTheLimitIsRead) {
    // Sale id -7, so once the body is read, the insert is refused for the sale.
    TNfeFormaPagamentoVO payment;
    payment.IdNfeCabecalho = -7;
    payment.Forma = QStringLiteral("01");
    payment.Valor = 10;
    std::string body = BodyOf(payment);
    // Inserts 20 × 1024 = 20480 spaces just before the body's last character, taking it well past
    // 8 KiB (8192 bytes).
    body.insert(body.size() - 1, std::string(20 * 1024, ' '));
    // No session, and no Origin or Sec-Fetch-Site header, unlike the form POST that
    // BrowsersAreKeptOut expects refused.
    const TAnswer answer =
        Send(OpenPort(), {"PUT", {}, kPagamento, "Insere", "Objeto", {}, body, "application/x-www-form-urlencoded"});
    // The call's error comes back inside a 200 answer, so Refused() would be true here. Only the
    // status is checked.
    EXPECT_EQ(answer.Status, 200) << answer.Body;
    // The front read it: the refusal is the sale's, not the size's.
    EXPECT_TRUE(answer.Text().contains(QStringLiteral("-7"))) << answer.Body;
}
