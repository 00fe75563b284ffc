// Sales made straight through the REST protocol against a real quor-server,
// whose clock runs in another zone than the caller's: each closed sale's kept
// NFC-e passes the official schema, the signature check of a tool that is not
// ours, and every content rule of the tax authority.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>

#include "ServerProcess.h"
#include "controller/CallContext.h"
#include "controller/Controller.h"
#include "controller/HttpClient.h"
#include "controller/RegisterControllers.h"
#include "fiscal/AccessKey.h"
#include "fiscal/CertificatePassword.h"
#include "fiscal/DadosDemonstracao.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/NfceRules.h"
#include "fiscal/NfeXml.h"
#include "fiscal/SaleMath.h"
#include "model/NfceTipoPagamentoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeDestinatarioVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/NfeNumeroVO.h"
#include "model/ProdutoVO.h"
#include "support/CertificadoTeste.h"
#include "support/LocalAuthority.h"
#include "support/RecordingErrorBox.h"

namespace {

// Controller names passed to every TController call below, each paired with a method name and the
// HTTP verb that call uses.
const QString kVenda = QStringLiteral("VendaController.TVendaController");
const QString kNumero = QStringLiteral("NfeNumeroController.TNfeNumeroController");
const QString kProduto = QStringLiteral("ProdutoController.TProdutoController");
const QString kPagamento = QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController");
const QString kTipoPagamento = QStringLiteral("NfceTipoPagamentoController.TNfceTipoPagamentoController");

// Tests that share one server process, one local authority and one temporary folder across the
// suite, while each test gets its own call context, HTTP client, error box and scratch folder; the
// helpers run in the order a till does: open, sell, pay, close, fetch the invoice, then check it.
class InvoiceE2e : public ::testing::Test {
protected:
    // Order matters: the certificate file and the ini holding the authority's URL and CA must
    // exist before the server process starts, since it is given the ini path only at launch.
    static void SetUpTestSuite() {
        RegisterControllers();
        // The server keeps Tokyo's time and this caller UTC: the invoice must keep São Paulo's.
        qputenv("TZ", "UTC");
        // tzset makes this process's C library read the TZ just set; the server gets Asia/Tokyo
        // through its own environment, so the offset Conferir expects can come from neither zone.
        tzset();
        // Its invoices are authorized by a local authority, with the demo company's A1 issued by the authority's
        // CA where the demo data looks for its certificate.
        s_authority = new TLocalAuthority();
        s_folder = new QTemporaryDir();
        const QString data = s_folder->filePath(QStringLiteral("dados"));
        QDir().mkpath(data);
        s_authority->IssueCertificate(QDir(data).filePath(QStringLiteral("certificado-demonstracao.pfx")),
                                      DadosDemonstracao::Company().RazaoSocial, DadosDemonstracao::Company().Cnpj);
        const QString ini = s_folder->filePath(QStringLiteral("QuorServer.ini"));
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Autorizador/Url"), s_authority->Url());
        settings.setValue(QStringLiteral("Autorizador/CertificadoCA"), s_authority->CaFile());
        // Flushes the ini to disk before the server that reads it is started.
        settings.sync();
        s_server =
            new TServerProcess({QStringLiteral("--workers"), QStringLiteral("2"), QStringLiteral("--config"), ini},
                               data, {QStringLiteral("TZ=Asia/Tokyo")});
    }
    static void TearDownTestSuite() {
        // The server is stopped first, before the authority it calls and the folder holding its
        // data and settings are removed.
        delete s_server;
        s_server = nullptr;
        delete s_authority;
        s_authority = nullptr;
        delete s_folder;
        s_folder = nullptr;
    }

    // Runs before each test and points TController's calls at the suite's server through m_http; a
    // test with a server of its own overrides BaseUrl afterwards.
    void SetUp() override {
        m_context.Tiers = 3;
        m_context.BaseUrl = s_server->BaseUrl();
        m_context.Http = &m_http;
    }

    template <class T>
    std::unique_ptr<T> Take() {
        // Takes whatever object the last call left; when there is none, or it is another type, it
        // is destroyed here and null is returned, otherwise ownership passes to the caller through
        // release.
        std::unique_ptr<TVO> objeto = TController::TakeObjetoRetorno();
        if (!objeto || !dynamic_cast<T*>(objeto.get()))
            return nullptr;
        return std::unique_ptr<T>(static_cast<T*>(objeto.release()));
    }

    // A new sale's header as a till makes it: the next number, a key with a random cNF.
    std::unique_ptr<TNfeCabecalhoVO> Abrir(const QString& cpf = QString()) {
        // Reads the numbering row, which holds the series and the next number; the absence is
        // reported with EXPECT because gtest's ASSERT macros only work in functions returning
        // void.
        const auto numeracao =
            TController::BuscarObjetoAs<TNfeNumeroVO>(kNumero, QStringLiteral("ConsultaObjeto"), {"1=1"}, "POST");
        EXPECT_TRUE(numeracao);
        if (!numeracao)
            return nullptr;
        TNfeCabecalhoVO venda;
        TAccessKeyFields chave;
        chave.Uf = 35;
        // The emission date comes from IssuerClock::Now for UF 35, not from this process's UTC
        // clock.
        chave.Emission = IssuerClock::Now(35).date();
        chave.Cnpj = QStringLiteral("11222333000181");
        chave.Series = numeracao->Serie.toInt();
        chave.Number = numeracao->Numero;
        chave.NumericCode = AccessKey::RandomNumericCode(chave.Number);
        venda.ChaveAcesso = AccessKey::Build43(chave);
        // The check digit is computed over the 43-digit key and kept apart as text.
        venda.DigitoChaveAcesso = QString::number(AccessKey::CheckDigit(venda.ChaveAcesso));
        venda.CodigoNumerico = chave.NumericCode;
        // Padded to nine digits: number 42 becomes "000000042".
        venda.Numero = QStringLiteral("%1").arg(chave.Number, 9, 10, QLatin1Char('0'));
        venda.Serie = numeracao->Serie;
        venda.UfEmitente = 35;
        venda.IdEmpresa = 1;
        venda.Ambiente = 2;
        venda.CodigoMunicipio = 3550308;
        venda.NfeDestinatarioVO->CpfCnpj = cpf;
        venda.NfeDestinatarioVO->Nome = QStringLiteral("Cliente de Teste");
        // The stored header comes back from Insere; its Id is what the item, payment and total
        // calls below refer to.
        TController::ExecutarMetodo(kVenda, QStringLiteral("Insere"), {&venda}, "PUT", "Objeto");
        return Take<TNfeCabecalhoVO>();
    }

    // An item of a demo product, composed as a careless caller would: the server prices it.
    void Vender(const TNfeCabecalhoVO& venda, int numero, int idProduto, long double quantidade) {
        const auto produto = TController::BuscarObjetoAs<TProdutoVO>(kProduto, QStringLiteral("ConsultaPorTipo"),
                                                                     {QString::number(idProduto)}, "GET");
        ASSERT_TRUE(produto);
        TNfeDetalheVO item;
        item.IdNfeCabecalho = venda.Id;
        item.NumeroItem = numero;
        item.IdProduto = produto->Id;
        item.CodigoProduto = produto->Gtin;
        item.Gtin = produto->Gtin;
        item.NomeProduto = produto->Nome;
        item.Ncm = produto->Ncm;
        item.Cfop = 5102;
        item.UnidadeComercial = QStringLiteral("UN");
        item.QuantidadeComercial = quantidade;
        item.ValorUnitarioComercial = produto->ValorVenda;
        // A total of 0.01 whatever the quantity and price, so the amount Total later reads and the
        // card pays can only match if the stored item was priced apart from this field.
        item.ValorTotal = 0.01L;
        TController::ExecutarMetodo(kVenda, QStringLiteral("InsereItem"), {&item}, "PUT", "Objeto");
        // A null result means the item was refused; the last message in the error box tells why.
        ASSERT_TRUE(Take<TNfeDetalheVO>()) << m_box.shown.back().text.toStdString();
    }

    void Pagar(const TNfeCabecalhoVO& venda, const char* codigo, long double valor, const QString& cnpj = {},
               const QString& bandeira = {}, const QString& autorizacao = {}) {
        TNfeFormaPagamentoVO pagamento;
        pagamento.IdNfeCabecalho = venda.Id;
        // Looks up the type's Id by code in m_tipos, so CarregarTipos must run first; an unknown
        // code yields 0.
        pagamento.IdNfceTipoPagamento = m_tipos.value(QString::fromLatin1(codigo));
        pagamento.Forma = QString::fromLatin1(codigo);
        pagamento.Valor = valor;
        pagamento.Estorno = QStringLiteral("N");
        pagamento.CnpjOperadoraCartao = cnpj;
        pagamento.Bandeira = bandeira;
        pagamento.NumeroAutorizacao = autorizacao;
        TController::ExecutarMetodo(kPagamento, QStringLiteral("Insere"), {&pagamento}, "PUT", "Boolean");
        ASSERT_TRUE(TController::RetornoBoolean());
    }

    // What the sale's stored items add up to, as the till sums them.
    long double Total(const TNfeCabecalhoVO& venda) {
        // Reads the stored header and its items back; -1 when either is missing.
        TController::ExecutarMetodo(kVenda, QStringLiteral("VendaCabecalho"), {QStringLiteral("ID = %1").arg(venda.Id)},
                                    "GET", "Objeto");
        const auto lida = Take<TNfeCabecalhoVO>();
        if (!lida || !lida->ListaNfeDetalheVO)
            return -1;
        // Pointers only: the items stay owned by lida's list, which lives until the sum is taken.
        std::vector<const TNfeDetalheVO*> itens;
        for (const TNfeDetalheVO* item : *lida->ListaNfeDetalheVO)
            itens.push_back(item);
        // The same sum the till makes, so a payment of this amount is exactly what the closing
        // checks against.
        return SaleMath::Totals(itens).Invoice;
    }

    bool Encerrar(TNfeCabecalhoVO& venda) {
        // Closing is an Altera with status 4, read as a Boolean: false when refused, as before any
        // payment.
        venda.StatusNota = 4;
        TController::TratarRetorno(false);
        TController::ExecutarMetodo(kVenda, QStringLiteral("Altera"), {&venda}, "POST", "Boolean");
        return TController::RetornoBoolean();
    }

    QByteArray Nota() {
        // GerarXml yields a file path; an empty path or an unreadable file both give an empty
        // array, which Conferir rejects and the early-request test expects.
        const QString arquivo = TController::BuscarArquivo(kVenda, QStringLiteral("GerarXml"), {QString()}, "GET");
        QFile nota(arquivo);
        return !arquivo.isEmpty() && nota.open(QIODevice::ReadOnly) ? nota.readAll() : QByteArray();
    }

    // The authorized invoice (nfeProc) by its schema; the document in it by its own schema, the signature
    // (xmlsec1, with the certificate the document carries) and the authority's rules.
    void Conferir(const QByteArray& proc) {
        // The last error shown, if any, explains an empty invoice; the guard keeps back() off an
        // empty box.
        ASSERT_FALSE(proc.isEmpty()) << (m_box.Empty() ? std::string() : m_box.shown.back().text.toStdString());
        EXPECT_NO_THROW(NfeXml::ValidarSchema(proc, QStringLiteral("procNFe_v4.00.xsd")));
        EXPECT_EQ(NfeXml::TextoDoElemento(proc, "cStat"), QStringLiteral("100"));
        // The wrapper was checked against the procNFe schema and cStat; the NFe inside is then
        // checked against its own schema.
        const QByteArray xml = NfeXml::Elemento(proc, "NFe");
        EXPECT_NO_THROW(NfeXml::Validar(xml));
        const QRegularExpressionMatch certificado =
            QRegularExpression(QStringLiteral("<X509Certificate>([^<]+)</X509Certificate>"))
                .match(QString::fromUtf8(xml));
        ASSERT_TRUE(certificado.hasMatch());
        // The certificate taken from the signature is written as PEM beside the NFe, so xmlsec1
        // verifies with the key the document itself carries.
        const QString pem = m_pasta.filePath(QStringLiteral("assinante.pem"));
        const QString arquivo = m_pasta.filePath(QStringLiteral("nota.xml"));
        for (const auto& [caminho, conteudo] :
             {std::pair{pem, "-----BEGIN CERTIFICATE-----\n" + certificado.captured(1).toLatin1() +
                                 "\n-----END CERTIFICATE-----\n"},
              std::pair{arquivo, xml}}) {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(conteudo);
        }
        // --id-attr names the Id attribute of infNFe in the NFe namespace, so the signature's
        // reference resolves to that element; exit code 0 means verified.
        const auto [rc, saida] =
            CertificadoTeste::Rodar(QStringLiteral("xmlsec1"), {"--verify", "--pubkey-cert-pem", pem, "--id-attr:Id",
                                                                "http://www.portalfiscal.inf.br/nfe:infNFe", arquivo});
        EXPECT_EQ(rc, 0) << saida.toStdString();
        NfceRules::TRuleContext agora;
        // Time-dependent rules are judged against the current UTC time.
        agora.Now = QDateTime::currentDateTimeUtc();
        for (const NfceRules::TRuleViolation& violacao : NfceRules::CheckNfce(xml, agora))
            ADD_FAILURE() << violacao.Text().toStdString();
        // São Paulo's offset, whatever the zones of the server and of this caller.
        EXPECT_TRUE(xml.contains("-03:00</dhEmi>")) << xml.left(600).constData();
    }

    // Fills the map from payment code to Id that Pagar reads; it must run before each test's first
    // payment.
    void CarregarTipos() {
        const std::unique_ptr<TVOList> tipos =
            TController::BuscarLista(kTipoPagamento, QStringLiteral("ConsultaLista"), {"ID>0"}, "GET");
        ASSERT_TRUE(tipos);
        for (int i = 0; i < tipos->Count(); ++i) {
            const auto* tipo = dynamic_cast<const TNfceTipoPagamentoVO*>(tipos->ItemAt(i));
            m_tipos.insert(tipo->Codigo, tipo->Id);
        }
    }

    // Inline statics need no definition outside the class and are shared by all tests of the
    // suite.
    static inline TServerProcess* s_server = nullptr;
    static inline TLocalAuthority* s_authority = nullptr;
    static inline QTemporaryDir* s_folder = nullptr;
    RecordingErrorBox m_box;
    THttpClient m_http;
    TCallContext m_context;
    // Relies on declaration order: m_context is built before this scope and destroyed after it.
    TCallContextScope m_scope{m_context};
    QTemporaryDir m_pasta;
    QHash<QString, int> m_tipos;
};

TEST_F(InvoiceE2e, ACardSaleWithTheCardsData) {
    CarregarTipos();
    auto venda = Abrir();
    ASSERT_TRUE(venda);
    Vender(*venda, 1, 1, 2);
    Vender(*venda, 2, 7, 1);
    // What is due is what the server summed; the card pays it exactly.
    ASSERT_TRUE(Encerrar(*venda) == false);  // nothing paid yet: refused, and the sale stays open
    // Drops the refusal's message so a later failure reports its own.
    m_box.Clear();
    // Card "03" with the operator CNPJ, flag and authorization that the card element checked below
    // must carry.
    Pagar(*venda, "03", Total(*venda), QStringLiteral("11222333000181"), QStringLiteral("01"),
          QStringLiteral("AUT123"));
    ASSERT_TRUE(Encerrar(*venda)) << m_box.shown.back().text.toStdString();
    const QByteArray xml = Nota();
    Conferir(xml);
    EXPECT_TRUE(xml.contains("<card><tpIntegra>2</tpIntegra><CNPJ>11222333000181</CNPJ><tBand>01</tBand>"
                             "<cAut>AUT123</cAut></card>"))
        << xml.constData();
}

TEST_F(InvoiceE2e, ACpfRecipientPaidInCashWithChange) {
    CarregarTipos();
    // Formatted CPF sent; the invoice must hold its digits only.
    auto venda = Abrir(QStringLiteral("123.456.789-09"));
    ASSERT_TRUE(venda);
    Vender(*venda, 1, 3, 1);
    Vender(*venda, 2, 11, 3);
    // 200 in cash for these two items; the change check below relies on 200 exceeding their sum.
    Pagar(*venda, "01", 200);
    ASSERT_TRUE(Encerrar(*venda)) << m_box.shown.back().text.toStdString();
    const QByteArray xml = Nota();
    Conferir(xml);
    EXPECT_TRUE(xml.contains("<CPF>12345678909</CPF>"));
    EXPECT_TRUE(xml.contains("<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"));
    EXPECT_FALSE(xml.contains("<vTroco>0.00</vTroco>")) << xml.constData();
}

TEST_F(InvoiceE2e, AnInvoiceAskedBeforeTheSaleClosedIsRefusedThenMadeRight) {
    CarregarTipos();
    auto venda = Abrir();
    ASSERT_TRUE(venda);
    Vender(*venda, 1, 5, 1);
    // Paid but not closed, so the invoice request below comes before any Encerrar.
    Pagar(*venda, "01", 100);
    // Asked early: a clear error, and nothing kept that a later request could get.
    EXPECT_TRUE(Nota().isEmpty());
    ASSERT_FALSE(m_box.Empty());
    EXPECT_TRUE(m_box.shown.back().text.contains(QStringLiteral("encerrada"))) << m_box.shown.back().text.toStdString();
    m_box.Clear();
    // Added after the refused request; the kept invoice must include it, so that request left
    // nothing behind.
    Vender(*venda, 2, 6, 2);
    ASSERT_TRUE(Encerrar(*venda)) << m_box.shown.back().text.toStdString();
    const QByteArray xml = Nota();
    Conferir(xml);
    EXPECT_TRUE(xml.contains("<det nItem=\"2\">")) << "the kept invoice has the item added after the early request";
}

// An install of an older release, whose database holds the certificate's
// password in clear: the next start moves it beside the certificate, the
// server goes on signing with it, and the kept copy is its owner's alone.
TEST_F(InvoiceE2e, AfterItsPasswordLeftTheDatabaseTheCertificateStillSigns) {
    const QString data = m_pasta.filePath(QStringLiteral("instalacao"));
    // An installation of its own, with an authority of its own: its numbers start again at 1.
    TLocalAuthority authority;
    const QString settings = m_pasta.filePath(QStringLiteral("instalacao.ini"));
    authority.PrepareDemo(data, settings);
    // The server is started and stopped here before the database is edited, so the start below is
    // the one that finds the password in the database.
    TServerProcess(QStringList{QStringLiteral("--config"), settings}, data).Stop();
    const QString connection = QStringLiteral("instalacao-antiga");
    QString file;
    {
        // Scoped so that every QSqlDatabase handle is gone before removeDatabase, which Qt warns
        // about while a connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(data).filePath(QStringLiteral("quor.sqlite")));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT CERTIFICADO_DIGITAL_CAMINHO FROM NFE_CONFIGURACAO")) &&
                    query.next());
        file = CertificatePassword::FileFor(query.value(0).toString());
        // Releases the SELECT so the same query object can be prepared for the UPDATE.
        query.finish();
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString password = QString::fromUtf8(kept.readAll());
        kept.close();
        // Writes the kept password into the database column, then deletes the file, leaving the
        // state of an older install.
        ASSERT_TRUE(query.prepare(QStringLiteral("UPDATE NFE_CONFIGURACAO SET CERTIFICADO_DIGITAL_SENHA = ?")));
        query.addBindValue(password);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        ASSERT_TRUE(QFile::remove(file));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);

    TServerProcess server({QStringLiteral("--workers"), QStringLiteral("2"), QStringLiteral("--config"), settings},
                          data, {QStringLiteral("TZ=Asia/Tokyo")});
    // The start moved the password back beside the certificate.
    EXPECT_TRUE(QFile::exists(file));
    // Later calls go to this installation's server instead of the suite's.
    m_context.BaseUrl = server.BaseUrl();
    CarregarTipos();
    auto venda = Abrir();
    ASSERT_TRUE(venda);
    Vender(*venda, 1, 2, 1);
    Pagar(*venda, "01", 100);
    ASSERT_TRUE(Encerrar(*venda)) << m_box.shown.back().text.toStdString();
    const QByteArray xml = Nota();
    Conferir(xml);
    const QDir notas(QDir(data).filePath(QStringLiteral("nfce")));
    const QStringList copias = notas.entryList(QDir::Files);
    // A new installation keeps exactly one invoice copy, made by this sale.
    ASSERT_EQ(copias.size(), 1) << notas.path().toStdString();
    // No read or write bits for group or others may be set on the kept copy.
    EXPECT_EQ(QFile::permissions(notas.filePath(copias.front())) &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              0);
}

}  // namespace
