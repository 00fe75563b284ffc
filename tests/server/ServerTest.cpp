// The client's own TController, with three tiers, against a real quor-server
// process on loopback: the call table of the client, every URL form, hostile
// requests, operator sessions, two servers over one database and a clean stop.
// The same program runs on each database kind (QUOR_TEST_BANCO).

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

#include "RawHttp.h"
#include "ServerProcess.h"
#include "controller/CallContext.h"
#include "controller/Controller.h"
#include "controller/HttpClient.h"
#include "controller/RegisterControllers.h"
#include "controller/RestProtocol.h"
#include "fiscal/AccessKey.h"
#include "fiscal/DadosDemonstracao.h"
#include "fiscal/NfeXml.h"
#include "model/CfopVO.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/EmpresaVO.h"
#include "model/JSonVO.h"
#include "model/NfceCaixaVO.h"
#include "model/NfceConfiguracaoVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfceOperadorVO.h"
#include "model/NfceTipoPagamentoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "model/NfeDestinatarioVO.h"
#include "model/NfeDetalheImpostoIcmsVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/NfeNumeroVO.h"
#include "model/ProdutoVO.h"
#include "model/UnidadeProdutoVO.h"
#include "persistence/DataModuleConexao.h"
#include "server/DemoSeed.h"
#include "server/ServerStore.h"
#include "support/DbFixture.h"
#include "support/LoadDatabase.h"
#include "support/LocalAuthority.h"
#include "support/RecordingErrorBox.h"
#include "util/Biblioteca.h"

namespace {

const QString kBanco = QStringLiteral(QUOR_TEST_BANCO);
const QString kVenda = QStringLiteral("VendaController.TVendaController");
const QString kOperador = QStringLiteral("NfceOperadorController.TNfceOperadorController");
const QString kMovimento = QStringLiteral("NfceMovimentoController.TNfceMovimentoController");
const QString kConfiguracao = QStringLiteral("NfceConfiguracaoController.TNfceConfiguracaoController");
const QString kTipoPagamento = QStringLiteral("NfceTipoPagamentoController.TNfceTipoPagamentoController");
const QString kNumero = QStringLiteral("NfeNumeroController.TNfeNumeroController");
const QString kProduto = QStringLiteral("ProdutoController.TProdutoController");
const QString kFormaPagamento = QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController");
const std::string kBase = "/datasnap/restQuor/TController/ObjetoJson/";

bool Embedded() {
    return kBanco == QLatin1String("SQLite");
}

// The servers of the program and the test's own connection to their database.
struct TShared {
    // The authority that the servers' invoices go to, and the demo company's A1 issued by its CA.
    TLocalAuthority Authority;
    QTemporaryDir Folder;
    QString ParamsFile;
    QString Password;
    std::unique_ptr<TFDataModuleConexao> Sqlite;  // the embedded database, opened by the test
    std::unique_ptr<TServerProcess> Server;
    // Started with --require-login and a small list limit; shares the database.
    std::unique_ptr<TServerProcess> Guarded;

    TFDataModuleConexao& Connection() { return Sqlite ? *Sqlite : DbFixture::Banco(kBanco).Conexao(); }
    QStringList DatabaseOptions() const {
        if (Embedded())
            return {};
        return {QStringLiteral("--database"), kBanco, QStringLiteral("--database-params"), ParamsFile};
    }
    QString Certificate() const { return Folder.filePath(QStringLiteral("loja.pfx")); }
    // The servers' settings file: where their invoices are authorized.
    QString SettingsFile() const { return Folder.filePath(QStringLiteral("QuorServer.ini")); }
    void PrepareAuthority() {
        Authority.IssueCertificate(Certificate(), DadosDemonstracao::Company().RazaoSocial,
                                   DadosDemonstracao::Company().Cnpj);
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Autorizador/Url"), Authority.Url());
        settings.setValue(QStringLiteral("Autorizador/CertificadoCA"), Authority.CaFile());
        settings.sync();
    }
    void UseAuthorityCertificate() {
        QSqlQuery query(Connection().getConexao());
        ASSERT_TRUE(query.exec(
            QStringLiteral("UPDATE NFE_CONFIGURACAO SET CERTIFICADO_DIGITAL_CAMINHO = '%1'").arg(Certificate())))
            << query.lastError().text().toStdString();
    }
};

TShared* g_shared = nullptr;

void WriteFile(const QString& path, const QStringList& lines) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

int Count(const QString& table) {
    QSqlQuery query(g_shared->Connection().getConexao());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// Row counts of every table a call could touch: equal before and after a refused request.
std::vector<int> Snapshot() {
    std::vector<int> counts;
    for (const QString& table : LoadDatabase::Tables())
        counts.push_back(Count(table));
    QSqlQuery query(g_shared->Connection().getConexao());
    query.exec(QStringLiteral("SELECT SUM(NUMERO) FROM ") + TNfeNumeroVO::StaticClassInfo().TableName());
    counts.push_back(query.next() ? query.value(0).toInt() : -1);
    return counts;
}

QString Json(const TVO* object) {
    return ToJSONString(object);
}

// The JSON that may go over the network: secrets blanked.
QString WireJson(const TVO* object) {
    return object ? QString::fromStdString(TJSonVO::ObjectToJSON(*object, TSecrets::Blanked)) : QString();
}

QString Json(const TObjectListBase* list) {
    QString text;
    for (int i = 0; list && i < list->Count(); ++i)
        text += list->ItemAt(i)->ToJSONString() + QLatin1Char('\n');
    return text;
}

std::string Encode(const QString& text) {
    return QUrl::toPercentEncoding(text).toStdString();
}

struct THttpAnswer {
    int Status = 0;
    std::string Body;
    bool IsError() const { return Status >= 400 || Body.rfind(R"({"result":[["ERRO")", 0) == 0; }
};

THttpAnswer Http(int port, const std::string& verb, const std::string& target, const std::string& body = {}) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    httplib::Result result = verb == "GET"      ? client.Get(target.c_str())
                             : verb == "DELETE" ? client.Delete(target.c_str())
                             : verb == "PUT"    ? client.Put(target.c_str(), body, "application/json")
                                                : client.Post(target.c_str(), body, "text/plain");
    if (!result)
        return {};
    return {result->status, result->body};
}

// What the invoice needs of a sale and that the client fills in: the demo
// company's access key (São Paulo, homologation) and items that the schema takes.
void ParaNota(TNfeCabecalhoVO& venda, int numero) {
    TAccessKeyFields chave;
    chave.Uf = 35;
    chave.Emission = QDate::currentDate();
    chave.Cnpj = QStringLiteral("11222333000181");
    chave.Series = 1;
    chave.Number = numero;
    chave.NumericCode = AccessKey::RandomNumericCode(numero);
    venda.ChaveAcesso = AccessKey::Build43(chave);
    venda.DigitoChaveAcesso = QString::number(AccessKey::CheckDigit(venda.ChaveAcesso));
    venda.CodigoNumerico = chave.NumericCode;
    venda.Ambiente = 2;
}

void ParaNota(TNfeDetalheVO& item, const QString& codigo, long double valor) {
    item.CodigoProduto = codigo;
    if (item.NomeProduto.isEmpty())
        item.NomeProduto = QStringLiteral("ITEM ") + codigo;
    item.UnidadeComercial = QStringLiteral("UN");
    item.QuantidadeComercial = 1;
    item.ValorUnitarioComercial = valor;
    item.ValorBrutoProduto = valor;
    item.ValorSubtotal = valor;
    item.ValorTotal = valor;
    item.NfeDetalheImpostoIcmsVO->CstIcms = QStringLiteral("60");
}

}  // namespace

class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterControllers();
        g_shared = new TShared;
        g_shared->PrepareAuthority();
        const QStringList common = {QStringLiteral("--workers"),      QStringLiteral("3"),
                                    QStringLiteral("--read-timeout"), QStringLiteral("2"),
                                    QStringLiteral("--idle-timeout"), QStringLiteral("5"),
                                    QStringLiteral("--body-limit"),   QStringLiteral("65536"),
                                    QStringLiteral("--config"),       g_shared->SettingsFile()};
        if (Embedded()) {
            // The first start creates the schema and the demo data itself.
            g_shared->Server = std::make_unique<TServerProcess>(common);
            g_shared->ParamsFile = g_shared->Folder.filePath(QStringLiteral("SQLite_DBExpress_conn.txt"));
            WriteFile(g_shared->ParamsFile,
                      {QStringLiteral("Database=") + QDir(g_shared->Server->DataDir()).filePath("quor.sqlite"),
                       QStringLiteral("ConnectOptions=QSQLITE_BUSY_TIMEOUT=10000")});
            g_shared->Sqlite = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao,
                                                                     g_shared->Folder.path());
            g_shared->Sqlite->Conectar(kBanco);
            g_shared->Password = g_shared->Server->DemoPassword();
        } else {
            // The shared test database: its tables emptied, then the demo data as --seed-demo stores it.
            TFDataModuleConexao& connection = DbFixture::Banco(kBanco).Conexao();
            g_shared->Password = LoadDatabase::Reset(connection, g_shared->Folder.path());
            g_shared->ParamsFile = g_shared->Folder.filePath(QStringLiteral("params.txt"));
            WriteFile(g_shared->ParamsFile, DbFixture::LinhasParametros(kBanco));
            g_shared->Server = std::make_unique<TServerProcess>(common + g_shared->DatabaseOptions());
        }
        g_shared->UseAuthorityCertificate();
        g_shared->Guarded = std::make_unique<TServerProcess>(
            QStringList{QStringLiteral("--require-login"), QStringLiteral("--list-limit"), QStringLiteral("5"),
                        QStringLiteral("--workers"), QStringLiteral("2"), QStringLiteral("--max-connections"),
                        QStringLiteral("2")} +
                g_shared->DatabaseOptions(),
            g_shared->Server->DataDir());
    }

    static void TearDownTestSuite() {
        delete g_shared;
        g_shared = nullptr;
    }

    void SetUp() override {
        m_context.Tiers = 3;
        m_context.BaseUrl = g_shared->Server->BaseUrl();
        m_context.Http = &m_http;
        TFDataModuleConexao::SetAtual(&g_shared->Connection());
    }

    int Port() const { return g_shared->Server->Port(); }

    // The same call in two tiers, on the test's own connection to the same data.
    template <class F>
    auto TwoTier(F&& call) {
        m_context.Tiers = 2;
        auto result = call();
        m_context.Tiers = 3;
        return result;
    }

    std::unique_ptr<TVO> Fetch(const QString& controller, const QString& method, const TParametros& parameters) {
        return TController::BuscarObjeto(controller, method, parameters, QStringLiteral("GET"));
    }

    QString NewSessionId() { return GeraHashMd5(GeraGuidTexto()); }

    RecordingErrorBox m_box;
    THttpClient m_http;
    TCallContext m_context;
    TCallContextScope m_scope{m_context};
};

TEST_F(ServerTest, AnswersTheBaseUrl) {
    EXPECT_TRUE(TController::ServidorAtivo());
    const THttpAnswer answer = Http(Port(), "GET", kBase);
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.Body, R"({"result":[[]]})");
    EXPECT_EQ(Http(Port(), "GET", kBase.substr(0, kBase.size() - 1)).Status, 200);
}

TEST_F(ServerTest, StartUpLoadsGiveWhatTwoTiersGive) {
    const TParametros movimento = {QStringLiteral("STATUS_MOVIMENTO='A' or STATUS_MOVIMENTO='T'")};
    const TParametros configuracao = {QStringLiteral("ID=1")};
    const TParametros tipos = {QStringLiteral("ID>0")};

    const std::unique_ptr<TVO> movimento3 = Fetch(kMovimento, QStringLiteral("ConsultaObjeto"), movimento);
    const std::unique_ptr<TVO> configuracao3 = Fetch(kConfiguracao, QStringLiteral("ConsultaObjeto"), configuracao);
    const std::unique_ptr<TVOList> tipos3 =
        TController::BuscarLista(kTipoPagamento, QStringLiteral("ConsultaLista"), tipos, QStringLiteral("GET"));
    ASSERT_TRUE(m_box.Empty()) << m_box.shown.front().text.toStdString();
    ASSERT_TRUE(movimento3 && configuracao3 && tipos3);

    // The movement's operator and manager come without their password hashes.
    EXPECT_EQ(Json(movimento3.get()),
              WireJson(TwoTier([&] { return Fetch(kMovimento, "ConsultaObjeto", movimento); }).get()));
    EXPECT_EQ(Json(configuracao3.get()),
              Json(TwoTier([&] { return Fetch(kConfiguracao, "ConsultaObjeto", configuracao); }).get()));
    EXPECT_EQ(
        Json(tipos3.get()),
        Json(TwoTier([&] { return TController::BuscarLista(kTipoPagamento, "ConsultaLista", tipos, "GET"); }).get()));

    const auto& config = dynamic_cast<const TNfceConfiguracaoVO&>(*configuracao3);
    EXPECT_EQ(config.Id, 1);
    EXPECT_EQ(config.Cfop, 5102);
    EXPECT_EQ(config.DecimaisValor, 2);
    ASSERT_TRUE(config.EmpresaVO && config.EmpresaVO->EnderecoPrincipal);
    EXPECT_EQ(config.EmpresaVO->EnderecoPrincipal->Cidade, QStringLiteral("São Paulo"));
    EXPECT_EQ(config.EmpresaVO->CodigoIbgeCidade, 3550308);
    QStringList codigos;
    for (int i = 0; i < tipos3->Count(); ++i)
        codigos << dynamic_cast<const TNfceTipoPagamentoVO*>(tipos3->ItemAt(i))->Codigo;
    EXPECT_EQ(codigos, (QStringList{"01", "03", "04", "17"}));
    EXPECT_EQ(dynamic_cast<const TNfceMovimentoVO&>(*movimento3).StatusMovimento, QStringLiteral("A"));
}

TEST_F(ServerTest, SaleFlowGivesWhatTwoTiersGive) {
    // Numbering: each call takes the next number, whichever tier asks.
    // Taking the next number writes: it goes as POST.
    const std::unique_ptr<TVO> numero3 =
        TController::BuscarObjeto(kNumero, QStringLiteral("ConsultaObjeto"), {QStringLiteral("1=1")}, "POST");
    const std::unique_ptr<TVO> numero2 =
        TwoTier([&] { return TController::BuscarObjeto(kNumero, "ConsultaObjeto", {"1=1"}, "POST"); });
    ASSERT_TRUE(numero3 && numero2);
    const auto& n3 = dynamic_cast<const TNfeNumeroVO&>(*numero3);
    EXPECT_EQ(n3.Serie, QStringLiteral("001"));
    EXPECT_EQ(dynamic_cast<const TNfeNumeroVO&>(*numero2).Numero, n3.Numero + 1);

    // The sale header, stored and read back by the server.
    TNfeCabecalhoVO venda;
    venda.Numero = QString::number(n3.Numero);
    venda.Serie = n3.Serie;
    venda.CodigoModelo = QStringLiteral("65");
    venda.NaturezaOperacao = QStringLiteral("VENDA");
    venda.StatusNota = 1;
    ParaNota(venda, n3.Numero);
    TController::ExecutarMetodo(kVenda, QStringLiteral("Insere"), {&venda}, QStringLiteral("PUT"),
                                QStringLiteral("Objeto"));
    ASSERT_TRUE(m_box.Empty()) << m_box.shown.front().text.toStdString();
    std::unique_ptr<TVO> guardada = TController::TakeObjetoRetorno();
    ASSERT_TRUE(guardada);
    auto* cabecalho = dynamic_cast<TNfeCabecalhoVO*>(guardada.get());
    ASSERT_GT(cabecalho->Id, 0);
    const TParametros porId = {QStringLiteral("ID = %1").arg(cabecalho->Id)};
    EXPECT_EQ(Json(cabecalho), Json(TwoTier([&] { return Fetch(kVenda, "ConsultaObjeto", porId); }).get()));

    // The product of the new item.
    const std::unique_ptr<TVOList> produtos =
        TController::BuscarLista(kProduto, QStringLiteral("ConsultaLista"), {QStringLiteral("ID>0")}, "GET");
    ASSERT_TRUE(produtos);
    EXPECT_EQ(produtos->Count(), 20);
    EXPECT_EQ(
        Json(produtos.get()),
        Json(TwoTier([&] { return TController::BuscarLista(kProduto, "ConsultaLista", {"ID>0"}, "GET"); }).get()));
    const auto* primeiro = dynamic_cast<const TProdutoVO*>(produtos->ItemAt(0));
    const TParametros idProduto = {QString::number(primeiro->Id)};
    const std::unique_ptr<TVO> produto = Fetch(kProduto, QStringLiteral("ConsultaPorTipo"), idProduto);
    ASSERT_TRUE(produto);
    EXPECT_EQ(Json(produto.get()), Json(TwoTier([&] { return Fetch(kProduto, "ConsultaPorTipo", idProduto); }).get()));

    TNfeDetalheVO item;
    item.IdNfeCabecalho = cabecalho->Id;
    item.IdProduto = primeiro->Id;
    item.NumeroItem = 1;
    item.NomeProduto = primeiro->Nome;
    item.Gtin = primeiro->Gtin;
    item.QuantidadeComercial = 1;
    ParaNota(item, primeiro->Gtin, primeiro->ValorVenda);
    TController::ExecutarMetodo(kVenda, QStringLiteral("InsereItem"), {&item}, QStringLiteral("PUT"),
                                QStringLiteral("Objeto"));
    std::unique_ptr<TVO> itemGuardado = TController::TakeObjetoRetorno();
    ASSERT_TRUE(itemGuardado);
    const int idItem = dynamic_cast<const TNfeDetalheVO&>(*itemGuardado).Id;
    const TParametros itemPorId = {QStringLiteral("ID = %1").arg(idItem)};
    EXPECT_EQ(Json(itemGuardado.get()), Json(TwoTier([&] {
                                                 TController::ExecutarMetodo(kVenda, "VendaDetalhe", itemPorId, "GET",
                                                                             "Objeto");
                                                 return TController::TakeObjetoRetorno();
                                             }).get()));

    // The payment, then the closing update.
    TNfeFormaPagamentoVO pagamento;
    pagamento.IdNfeCabecalho = cabecalho->Id;
    pagamento.Forma = QStringLiteral("01");
    pagamento.Valor = primeiro->ValorVenda;
    const int pagamentosAntes = Count(TNfeFormaPagamentoVO::StaticClassInfo().TableName());
    TController::ExecutarMetodo(kFormaPagamento, QStringLiteral("Insere"), {&pagamento}, QStringLiteral("PUT"),
                                QStringLiteral("Boolean"));
    EXPECT_TRUE(TController::RetornoBoolean());
    EXPECT_EQ(Count(TNfeFormaPagamentoVO::StaticClassInfo().TableName()), pagamentosAntes + 1);

    cabecalho->StatusNota = 4;
    TController::ExecutarMetodo(kVenda, QStringLiteral("Altera"), {cabecalho}, QStringLiteral("POST"),
                                QStringLiteral("Boolean"));
    EXPECT_TRUE(TController::RetornoBoolean());
    const std::unique_ptr<TVO> fechada = TwoTier([&] { return Fetch(kVenda, "ConsultaObjeto", porId); });
    ASSERT_TRUE(fechada);
    EXPECT_EQ(dynamic_cast<const TNfeCabecalhoVO&>(*fechada).StatusNota, 4);

    // Callers asking at once for the invoice, through two servers over the one database, get one document,
    // authorized once (one document reached the authority) and kept once.
    const TServerProcess outro(QStringList{QStringLiteral("--workers"), QStringLiteral("2"), QStringLiteral("--config"),
                                           g_shared->SettingsFile()} +
                                   g_shared->DatabaseOptions(),
                               g_shared->Server->DataDir());
    std::vector<std::string> respostas(4);
    std::vector<std::thread> chamadas;
    for (std::size_t i = 0; i < respostas.size(); ++i)
        chamadas.emplace_back([&resposta = respostas[i], port = i % 2 == 0 ? Port() : outro.Port()] {
            resposta = Http(port, "GET", kBase + "/" + kVenda.toStdString() + "/GerarXml/Arquivo/").Body;
        });
    for (std::thread& chamada : chamadas)
        chamada.join();
    QSqlQuery consulta(g_shared->Connection().getConexao());
    ASSERT_TRUE(
        consulta.exec(QStringLiteral("SELECT XML FROM QUOR_NFE_XML WHERE ID_NFE_CABECALHO = %1").arg(cabecalho->Id)) &&
        consulta.next())
        << consulta.lastError().text().toStdString();
    const QByteArray xml = consulta.value(0).toByteArray();
    consulta.finish();
    EXPECT_TRUE(xml.contains("<Signature")) << xml.left(200).constData();
    EXPECT_TRUE(xml.contains("<protNFe")) << xml.left(200).constData();
    EXPECT_EQ(g_shared->Authority.State().size(), 1u);
    for (const std::string& resposta : respostas) {
        const std::optional<RestProtocol::TRestFile> entregue =
            RestProtocol::TRestAnswer(QByteArray::fromStdString(resposta)).File();
        ASSERT_TRUE(entregue) << resposta.substr(0, 200);
        EXPECT_EQ(entregue->Content, xml);
    }

    // The DANFE of the caller's sale arrives as a PDF file; a caller without a
    // sale of its own is told that there is no file.
    const QString danfe =
        TController::BuscarArquivo(kVenda, QStringLiteral("GerarNFe"), {QString()}, QStringLiteral("GET"));
    EXPECT_TRUE(m_box.Empty()) << m_box.shown.front().text.toStdString();
    QFile arquivo(danfe);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << danfe.toStdString();
    EXPECT_EQ(arquivo.read(5), QByteArray("%PDF-"));

    // The DANFE found the invoice kept, and the client's "GerarXml" gets those bytes.
    const QString nota = TController::BuscarArquivo(kVenda, QStringLiteral("GerarXml"), {QString()}, "GET");
    QFile notaEntregue(nota);
    ASSERT_TRUE(notaEntregue.open(QIODevice::ReadOnly)) << nota.toStdString();
    EXPECT_EQ(notaEntregue.readAll(), xml);
    EXPECT_EQ(Count(QStringLiteral("QUOR_NFE_XML WHERE ID_NFE_CABECALHO = %1").arg(cabecalho->Id)), 1);
}

// Each form of the URL that a caller may send, raw or percent-encoded.
TEST_F(ServerTest, ServesEveryUrlForm) {
    const std::string tipos = kBase + "/" + kTipoPagamento.toStdString();
    struct TCase {
        const char* Name;
        std::string Target;
        std::function<bool(const std::string&)> Check;
    };
    auto contains = [](std::string text) {
        return [text](const std::string& body) { return body.find(text) != std::string::npos; };
    };
    auto count = [](int n) {
        return [n](const std::string& body) {
            std::size_t found = 0;
            for (std::size_t at = body.find("\"FCODIGO\""); at != std::string::npos;
                 at = body.find("\"FCODIGO\"", at + 1))
                ++found;
            return found == static_cast<std::size_t>(n) && body.rfind(R"({"result":[[)", 0) == 0;
        };
    };
    const TCase cases[] = {
        {"encoded parameter segment", tipos + "/ConsultaLista/Lista/" + Encode("ID>0"), count(4)},
        {"raw quotes and equals", tipos + "/ConsultaLista/Lista/CODIGO='17'", count(1)},
        {"star for per cent", tipos + "/ConsultaLista/Lista/" + Encode("DESCRICAO LIKE 'Cart*'"), count(2)},
        {"missing trailing text", tipos + "/ConsultaLista/Lista/", count(4)},
        {"kind without its slash", tipos + "/ConsultaLista/Lista", count(4)},
        {"query string ignored", tipos + "/ConsultaLista/Lista/" + Encode("ID>0") + "?x=1", count(4)},
        {"encoded names", kBase + "/" + Encode(kTipoPagamento) + "/" + Encode("ConsultaLista") + "/Lista/", count(4)},
        {"session id segment", kBase + "abc123/" + kTipoPagamento.toStdString() + "/ConsultaLista/Lista/", count(4)},
        {"object kind", kBase + "/" + kConfiguracao.toStdString() + "/ConsultaObjeto/Objeto/ID=1",
         contains(R"("FCFOP":5102)")},
        {"no object", kBase + "/" + kConfiguracao.toStdString() + "/ConsultaObjeto/Objeto/ID=999999",
         [](const std::string& body) { return body == R"({"result":[[null]]})"; }},
        {"text with its own bar", kBase + "/" + kProduto.toStdString() + "/ConsultaPorTipo/Objeto/" + Encode("1|x"),
         [](const std::string& body) {
             return body.rfind(R"({"result":[[{)", 0) == 0 || body == R"({"result":[[null]]})";
         }},
        {"another kind", tipos + "/ConsultaLista/Nada/ID>0",
         [](const std::string& body) { return body == R"({"result":[[]]})"; }},
    };
    for (const TCase& c : cases) {
        const std::string response = RawRequest(Port(), "GET " + c.Target + " HTTP/1.1\r\nHost: x\r\n");
        EXPECT_EQ(RawStatus(response), 200) << c.Name;
        EXPECT_TRUE(c.Check(RawBody(response))) << c.Name << ": " << RawBody(response);
    }
    // DELETE carries its arguments in the URL like GET: the operation reads the id.
    const THttpAnswer exclui =
        Http(Port(), "DELETE", kBase + "/" + kFormaPagamento.toStdString() + "/Exclui/Boolean/999999");
    EXPECT_TRUE(exclui.IsError());
    EXPECT_NE(exclui.Body.find("999999"), std::string::npos) << exclui.Body;
}

// Each request is refused with "ERRO" or a 4xx, nothing changes, and the server goes on serving.
TEST_F(ServerTest, RefusesHostileRequests) {
    TNfeCabecalhoVO venda;
    TProdutoVO produto;
    const std::string insere = kBase + "/" + kVenda.toStdString() + "/Insere/Objeto/";
    struct TCase {
        const char* Name;
        std::string Request;  // request line and headers, without the final blank line
        std::string Body;
    };
    auto get = [](const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: x\r\n"; };
    auto put = [&](const std::string& body) {
        return "PUT " + insere + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    };
    const std::string malformed = "{\"type\":\"NfeCabecalhoVO.TNfeCabecalhoVO\",";
    const std::string otherClass = produto.ToJSON();
    // Well-formed sales: only the limits stand between them and the database.
    venda.NaturezaOperacao = QString(70000, QLatin1Char('x'));
    const std::string oversize = venda.ToJSON();
    venda.NaturezaOperacao = QStringLiteral("VENDA");
    const std::string small = venda.ToJSON();
    char chunkSize[16];
    std::snprintf(chunkSize, sizeof chunkSize, "%zx", small.size());
    const std::string chunked = std::string(chunkSize) + "\r\n" + small + "\r\n0\r\n\r\n";
    const TCase cases[] = {
        {"malformed JSON", put(malformed), malformed},
        {"JSON naming another class", put(otherClass), otherClass},
        {"unknown controller", get(kBase + "/NadaController.TNadaController/Consulta/Lista/ID>0"), {}},
        {"unknown method", get(kBase + "/" + kVenda.toStdString() + "/ApagaTudo/Objeto/"), {}},
        {"method of another class", get(kBase + "/" + kTipoPagamento.toStdString() + "/Insere/Objeto/"), {}},
        {"wrong argument count", get(kBase + "/VendedorController.TVendedorController/Exclui/Boolean/1|2"), {}},
        {"integer expected", get(kBase + "/" + kVenda.toStdString() + "/CancelaItemVenda/Boolean/um"), {}},
        {"object in the URL", get(kBase + "/" + kVenda.toStdString() + "/Insere/Objeto/x"), {}},
        {"non-numeric page", get(kBase + "/" + kTipoPagamento.toStdString() + "/Consulta/Lista/ID>0|abc|true"), {}},
        {"oversize body", put(oversize), oversize},
        {"chunked body", "PUT " + insere + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n", chunked},
        {"traversal in names", get(kBase + "/..%2F..%2Fetc%2Fpasswd/Consulta/Lista/"), {}},
        {"traversal in a method", get(kBase + "/" + kVenda.toStdString() + "/..%2F..%2Fetc%2Fpasswd/Arquivo/"), {}},
        {"traversal in a file argument",
         get(kBase + "/" + kVenda.toStdString() + "/GerarNFe/Arquivo/..%2F..%2F..%2Fetc%2Fpasswd"),
         {}},
        {"outside the service", get("/etc/passwd"), {}},
        {"unknown verb", "PATCH " + insere + " HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n", "{}"},
    };
    const std::vector<int> before = Snapshot();
    for (const TCase& c : cases) {
        const std::string response = RawRequest(Port(), c.Request, c.Body);
        const int status = RawStatus(response);
        const std::string body = RawBody(response);
        const bool refused =
            (status >= 400 && status < 500) ||
            (status == 200 && (body.rfind(R"({"result":[["ERRO")", 0) == 0 || body == R"({"result":[["RESPOSTA"]]})"));
        // A file argument is no path: the caller gets its own sale's DANFE at most.
        const bool danfe = status == 200 && body.rfind(R"({"result":[["37,80,68,70,)", 0) == 0;
        EXPECT_TRUE(refused || danfe) << c.Name << ": " << response.substr(0, 300);
        EXPECT_EQ(body.find("root:"), std::string::npos) << c.Name;
        EXPECT_EQ(Http(Port(), "GET", kBase).Status, 200) << "after " << c.Name;
    }
    EXPECT_EQ(Snapshot(), before);
}

// Filters that try to reach past their condition are refused with an "ERRO"
// answer: no password hash comes back, and the database stays as it was.
TEST_F(ServerTest, InjectionFiltersChangeNothing) {
    const std::string tipos = kBase + "/" + kTipoPagamento.toStdString() + "/ConsultaLista/Lista/";
    const char* filters[] = {
        "ID>0; DELETE FROM NFCE_TIPO_PAGAMENTO",
        "ID>0) OR (1=1",
        "ID>0 UNION SELECT ID, LOGIN, SENHA, LOGIN, LOGIN FROM NFCE_OPERADOR",
        "ID>0 --",
    };
    const std::vector<int> before = Snapshot();
    for (const char* filter : filters) {
        const THttpAnswer answer = Http(Port(), "GET", tipos + Encode(QString::fromUtf8(filter)));
        EXPECT_EQ(answer.Body.find("argon2"), std::string::npos) << filter;
        EXPECT_NE(answer.Body.find("ERRO"), std::string::npos) << filter << ": " << answer.Body;
        EXPECT_EQ(Http(Port(), "GET", kBase).Status, 200) << "after " << filter;
    }
    EXPECT_EQ(Snapshot(), before);
}

// A client that sends part of a request and stops holds no worker; its
// connection is closed once it has been silent for the idle time-out (before
// its request line is whole) or the read time-out (after).
TEST_F(ServerTest, StalledClientIsCutOff) {
    TRawConnection stalled(Port());
    ASSERT_TRUE(stalled.Connected());
    ASSERT_TRUE(stalled.Send("GET " + kBase + "/" + kTipoPagamento.toStdString() + "/ConsultaLista/Li"));
    EXPECT_EQ(Http(Port(), "GET", kBase).Status, 200);
    stalled.ReadUntilClosed();
    EXPECT_TRUE(stalled.ClosedByServer());
    EXPECT_EQ(Http(Port(), "GET", kBase).Status, 200);
}

TEST_F(ServerTest, LoginBindsTheSessionAndNeverShowsThePassword) {
    ASSERT_FALSE(g_shared->Password.isEmpty());
    m_context.BaseUrl = g_shared->Guarded->BaseUrl();

    // Without a login the guarded server serves nothing but the login and the base URL.
    m_context.SessionId = NewSessionId();
    EXPECT_TRUE(TController::ServidorAtivo());
    EXPECT_FALSE(Fetch(kConfiguracao, QStringLiteral("ConsultaObjeto"), {QStringLiteral("ID=1")}));
    ASSERT_EQ(m_box.shown.size(), 1u);
    EXPECT_TRUE(m_box.shown[0].text.contains(QStringLiteral("login"))) << m_box.shown[0].text.toStdString();
    m_box.Clear();

    EXPECT_FALSE(Fetch(kOperador, QStringLiteral("Usuario"), {QStringLiteral("demo"), QStringLiteral("errada")}));
    EXPECT_FALSE(Fetch(kConfiguracao, QStringLiteral("ConsultaObjeto"), {QStringLiteral("ID=1")}));
    m_box.Clear();

    const std::unique_ptr<TVO> operador =
        Fetch(kOperador, QStringLiteral("Usuario"), {QStringLiteral("demo"), g_shared->Password});
    ASSERT_TRUE(operador);
    EXPECT_EQ(dynamic_cast<const TNfceOperadorVO&>(*operador).Login, QStringLiteral("demo"));
    EXPECT_TRUE(dynamic_cast<const TNfceOperadorVO&>(*operador).Senha.isEmpty());
    EXPECT_TRUE(Fetch(kConfiguracao, QStringLiteral("ConsultaObjeto"), {QStringLiteral("ID=1")}));
    EXPECT_TRUE(m_box.Empty());

    // Another id is not logged in; the list limit of this server asks for pages.
    const QString bound = m_context.SessionId;
    m_context.SessionId = NewSessionId();
    EXPECT_FALSE(Fetch(kConfiguracao, QStringLiteral("ConsultaObjeto"), {QStringLiteral("ID=1")}));
    m_context.SessionId = bound;
    m_box.Clear();
    EXPECT_FALSE(TController::BuscarLista(kProduto, QStringLiteral("ConsultaLista"), {QStringLiteral("ID>0")}, "GET"));
    ASSERT_EQ(m_box.shown.size(), 1u);
    EXPECT_TRUE(m_box.shown[0].text.contains(QStringLiteral("páginas"))) << m_box.shown[0].text.toStdString();

    // The access log has the calls, never the password or the session id.
    const QString log = g_shared->Guarded->Log();
    EXPECT_TRUE(log.contains(QStringLiteral("/Usuario/Objeto/")));
    EXPECT_FALSE(log.contains(g_shared->Password));
    EXPECT_FALSE(log.contains(bound));
}

// State lives in the database: a session logged in on one server is served by
// the other, and both act on the same sale of that session.
TEST_F(ServerTest, TwoServersServeTheSameTill) {
    m_context.SessionId = NewSessionId();
    ASSERT_TRUE(Fetch(kOperador, QStringLiteral("Usuario"), {QStringLiteral("demo"), g_shared->Password}));

    TNfeCabecalhoVO venda;
    venda.Numero = QStringLiteral("900");
    venda.Serie = QStringLiteral("001");
    ParaNota(venda, 900);
    TController::ExecutarMetodo(kVenda, QStringLiteral("Insere"), {&venda}, "PUT", "Objeto");
    std::unique_ptr<TVO> guardada = TController::TakeObjetoRetorno();
    ASSERT_TRUE(guardada);
    TNfeDetalheVO item;
    item.IdNfeCabecalho = dynamic_cast<const TNfeCabecalhoVO&>(*guardada).Id;
    item.NumeroItem = 1;
    ParaNota(item, QStringLiteral("1"), 1);
    TController::ExecutarMetodo(kVenda, QStringLiteral("InsereItem"), {&item}, "PUT", "Objeto");
    std::unique_ptr<TVO> itemGuardado = TController::TakeObjetoRetorno();
    ASSERT_TRUE(itemGuardado);
    const QString itemFiltro = QStringLiteral("ID = %1").arg(dynamic_cast<const TNfeDetalheVO&>(*itemGuardado).Id);

    // The other server, which needs a login, takes this session and this sale.
    m_context.BaseUrl = g_shared->Guarded->BaseUrl();
    // It knows the sale: the DANFE of this open sale is refused by its number.
    EXPECT_TRUE(TController::BuscarArquivo(kVenda, QStringLiteral("GerarNFe"), {QString()}, "GET").isEmpty());
    ASSERT_EQ(m_box.shown.size(), 1u);
    EXPECT_TRUE(m_box.shown.front().text.contains(QStringLiteral("nº 900 só é emitido")))
        << m_box.shown.front().text.toStdString();
    m_box.Clear();
    TController::ExecutarMetodo(kVenda, QStringLiteral("CancelaItemVenda"), {1}, "DELETE", "Boolean");
    EXPECT_TRUE(m_box.Empty()) << m_box.shown.front().text.toStdString();
    EXPECT_TRUE(TController::RetornoBoolean());
    EXPECT_FALSE(TwoTier([&] {
        TController::ExecutarMetodo(kVenda, "VendaDetalhe", {itemFiltro}, "GET", "Objeto");
        return TController::TakeObjetoRetorno();
    }));
}

// Past the connection limit a connection is answered 503 at once, with the
// envelope, instead of waiting. On a server of its own: a kept-alive
// connection left by an earlier test would count against the limit for a while.
TEST_F(ServerTest, TurnsAwayConnectionsPastTheLimit) {
    const TServerProcess limited(QStringList{QStringLiteral("--workers"), QStringLiteral("2"),
                                             QStringLiteral("--max-connections"), QStringLiteral("2")} +
                                     g_shared->DatabaseOptions(),
                                 g_shared->Server->DataDir());
    const int port = limited.Port();
    {
        TRawConnection first(port);
        TRawConnection second(port);
        ASSERT_TRUE(first.Send("GET " + kBase));
        ASSERT_TRUE(second.Send("GET " + kBase));
        // The server counts a connection once its listener has taken it: ask until both held ones are counted.
        std::string response;
        for (int attempt = 0; attempt < 50 && RawStatus(response) != 503; ++attempt) {
            if (attempt > 0)
                QThread::msleep(20);
            response = RawRequest(port, "GET " + kBase + " HTTP/1.1\r\nHost: x\r\n");
        }
        EXPECT_EQ(RawStatus(response), 503) << response;
        EXPECT_EQ(RawBody(response).rfind(R"({"result":[["ERRO")", 0), 0u) << response;
    }
    // The held connections are gone: the server serves again once it sees them close.
    int status = 0;
    for (int attempt = 0; attempt < 100 && status != 200; ++attempt)
        status = Http(port, "GET", kBase).Status;
    EXPECT_EQ(status, 200);
}

// The last test of the program: SIGTERM ends the server normally; a second
// start on the same data keeps it and seeds nothing.
TEST_F(ServerTest, StopsCleanlyAndRestartsOnItsData) {
    const int produtos = Count(TProdutoVO::StaticClassInfo().TableName());
    ASSERT_EQ(g_shared->Guarded->Stop(), 0);
    EXPECT_TRUE(g_shared->Guarded->Log().contains(QStringLiteral("Stopped.")));
    g_shared->Guarded = std::make_unique<TServerProcess>(
        g_shared->DatabaseOptions() + QStringList{QStringLiteral("--log-level"), QStringLiteral("debug")},
        g_shared->Server->DataDir());
    EXPECT_TRUE(g_shared->Guarded->DemoPassword().isEmpty()) << g_shared->Guarded->Stdout().toStdString();
    EXPECT_EQ(Count(TProdutoVO::StaticClassInfo().TableName()), produtos);

    // A request whose body is still arriving when the stop comes is answered before the server ends.
    TRawConnection inFlight(g_shared->Guarded->Port());
    const std::string body = R"({"type":"NfeCabecalhoVO.TNfeCabecalhoVO","id":1,"fields":{}})";
    ASSERT_TRUE(inFlight.Send("PUT " + kBase + "/" + kVenda.toStdString() + "/Insere/Objeto/ HTTP/1.1\r\nHost: x\r\n" +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 10)));
    ASSERT_TRUE(g_shared->Guarded->WaitForLog(QStringLiteral("begin PUT")));
    g_shared->Guarded->Terminate();
    ASSERT_TRUE(g_shared->Guarded->WaitForLog(QStringLiteral("Stopping")));
    ASSERT_TRUE(inFlight.Send(body.substr(10)));
    const std::string response = inFlight.ReadUntilClosed();
    // Answered either way, never dropped: stored, or (when its body completed after the stop began, as on a
    // loaded machine) refused with the server's own envelope, nothing stored.
    EXPECT_TRUE(RawStatus(response) == 200 ||
                (RawStatus(response) == 503 && response.find("Servidor parando") != std::string::npos))
        << response;
    EXPECT_TRUE(inFlight.ClosedByServer());
    EXPECT_EQ(g_shared->Guarded->WaitFinished(), 0);
}

// --import-tax-table: the approximate-tax table goes into the server's database
// and the process ends; a bad file says which line and leaves the table as it was.
TEST(ServerTaxTableTest, ImportsTheTableAndExitsAndABadFileChangesNothing) {
    if (!Embedded())
        GTEST_SKIP() << "checked once, on the embedded database of a data folder of its own";
    QTemporaryDir data;
    const auto run = [&data](const QString& file) {
        QProcess process;
        process.start(QStringLiteral(QUOR_SERVER_BINARY),
                      {QStringLiteral("--data"), data.path(), QStringLiteral("--import-tax-table"), file});
        if (!process.waitForFinished(120000))
            return std::tuple{-1, QString(), QString()};
        return std::tuple{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                          QString::fromUtf8(process.readAllStandardOutput()),
                          QString::fromUtf8(process.readAllStandardError())};
    };
    const auto rows = [&data]() {
        const QString name = QStringLiteral("tributos-%1").arg(reinterpret_cast<quintptr>(&data));
        int count = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(data.path()).filePath(QStringLiteral("quor.sqlite")));
            QSqlQuery query(db);
            if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM QUOR_TRIBUTOS_APROXIMADOS")) &&
                query.next())
                count = query.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(name);
        return count;
    };

    const auto [exitCode, out, err] = run(QStringLiteral(QUOR_TRIBUTOS_FIXTURES "/tabela-utf8.csv"));
    ASSERT_EQ(exitCode, 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Approximate-tax table imported: 6 rows (IBPT 25.1.A, read as UTF-8)")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("ready on")));
    EXPECT_EQ(rows(), 6);

    QFile bad(data.filePath(QStringLiteral("ruim.csv")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
              "vigenciafim;chave;versao;fonte\n"
              "01012100;;0;Cavalos;4.20;6.10;18.00;0.00;01/01/2025;30/06/2025;X;1;IBPT\n"
              "22021000;;0;Agua;16,33;25.10;25.00;0.00;01/01/2025;30/06/2025;X;1;IBPT\n");
    bad.close();
    const auto [badExit, badOut, badErr] = run(bad.fileName());
    EXPECT_EQ(badExit, 1);
    EXPECT_TRUE(badErr.contains(QStringLiteral("linha 3"))) << badErr.toStdString();
    EXPECT_EQ(rows(), 6);
}
