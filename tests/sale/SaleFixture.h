#pragma once

// The till's sale (sale/Sale.h) driven directly, without a screen, through
// the controller layer as the till calls it: in two tiers on a fresh SQLite
// file with the till's demo data, or (QUOR_SALE_CAMADAS 3) through a real
// quor-server on loopback with its own demo data. Raw SQL on the database of
// the tier in use sets the catalogue up and checks what was stored; the
// controller layer's error boxes are recorded.

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "controller/CallContext.h"
#include "controller/NfceOperadorController.h"
#include "controller/RegisterControllers.h"
#include "fiscal/Contingency.h"
#include "fiscal/DadosDemonstracao.h"
#include "persistence/DataModuleConexao.h"
#include "sale/Sale.h"
#include "session/SessaoUsuario.h"
#include "support/CertificadoTeste.h"
#include "support/LocalAuthority.h"
#include "support/RecordingErrorBox.h"
#include "util/QuorError.h"

#if QUOR_SALE_CAMADAS == 3
#include "ServerProcess.h"
#endif

namespace SaleTeste {

// One till: its own session (and so its own session id), made the thread's
// caller for its lifetime, and its sale.
class TCaixa {
public:
    TCaixa(int pCamadas, int pPorta, const QString& pArquivoCaixa) : m_escopo(m_sessao.Contexto()) {
        m_sessao.SetCamadas(pCamadas);
        if (pCamadas == 3)
            m_sessao.DefinirServidor(QStringLiteral("127.0.0.1"), pPorta);
        m_sessao.Contexto().SettingsFile = pArquivoCaixa;
        m_sessao.NovoIdSessao();
        m_sessao.PopulaObjetosPrincipais();
        m_venda = std::make_unique<TSale>(m_sessao);
        m_venda->SetTillFile(pArquivoCaixa);
    }

    TSessaoUsuario& Sessao() { return m_sessao; }
    TSale& Venda() { return *m_venda; }

private:
    TSessaoUsuario m_sessao;
    TCallContextScope m_escopo;
    std::unique_ptr<TSale> m_venda;
};

class TVendaTeste : public ::testing::Test {
public:
    // One local authority for the suite, and the demo company's A1 issued by its test CA: every closed sale is
    // authorized over mutual TLS, as a till's would be.
    static void SetUpTestSuite() {
        RegisterControllers();
        autoridade = std::make_unique<TLocalAuthority>();
        const DadosDemonstracao::TDemoCompany& empresa = DadosDemonstracao::Company();
        autoridade->IssueCertificate(CertificadoDaLoja(), empresa.RazaoSocial, empresa.Cnpj);
    }
    static void TearDownTestSuite() { autoridade.reset(); }
    static QString CertificadoDaLoja() { return autoridade->DataDir() + QStringLiteral("/loja.pfx"); }

    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        // The till's settings: where two tiers write the DANFE.
        QFile ini(ArquivoCaixa());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Fiscal]\nCaminhoDanfe=%1\n")
                      .arg(pasta.filePath(QStringLiteral("danfe/DANFeNFCe.pdf")))
                      .toUtf8());
        ini.close();
        // Who authorizes the invoices: the settings of the process that transmits.
        QFile fiscal(ArquivoFiscal());
        ASSERT_TRUE(fiscal.open(QIODevice::Append));
        fiscal.write(QStringLiteral("[Autorizador]\nUrl=%1\nCertificadoCA=%2\nTempoLimite=3\n"
                                    "IntervaloTransmissaoSegundos=0.3\n")
                         .arg(autoridade->Url(), autoridade->CaFile())
                         .toUtf8());
        fiscal.close();
        autoridade->Reset();
#if QUOR_SALE_CAMADAS == 3
        // The server keeps another zone's clock than this till: the invoice keeps the issuer's.
        servidor = std::make_unique<TServerProcess>(QStringList{QStringLiteral("--config"), ArquivoFiscal()}, QString(),
                                                    QStringList{QStringLiteral("TZ=Asia/Tokyo")});
        AbrirBancoDoServidor();
#else
        const QString dados = pasta.filePath(QStringLiteral("dados"));
        ASSERT_TRUE(QDir().mkpath(dados));
        QFile parametros(QDir(dados).filePath(TFDataModuleConexao::ArquivoParametros(QStringLiteral("SQLite"))));
        ASSERT_TRUE(parametros.open(QIODevice::WriteOnly | QIODevice::Text));
        parametros.write("Database=QuorPDV.sqlite\n");
        parametros.close();
        conexao = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, dados);
        conexao->Conectar(QStringLiteral("SQLite"));
        TFDataModuleConexao::SetAtual(conexao.get());
        DadosDemonstracao::PrepararSeVazio(*conexao, dados);
        // What the till learnt of the authority belongs to the case that taught it.
        Contingency::MarkUp();
#endif
        // The cases reckon ICMS by CST: an issuer of the normal regime, whatever the demo says.
        Sql(QStringLiteral("UPDATE EMPRESA SET CRT = '3'"));
        Sql(QStringLiteral("UPDATE NFE_CONFIGURACAO SET CERTIFICADO_DIGITAL_CAMINHO = '%1'").arg(CertificadoDaLoja()));
        caixa = NovoCaixa();
        ASSERT_NE(caixa->Sessao().Configuracao(), nullptr);
        ASSERT_NE(caixa->Sessao().Movimento(), nullptr);
    }

    void TearDown() override {
        caixa.reset();
#if QUOR_SALE_CAMADAS == 3
        if (QSqlDatabase::contains(kConexaoServidor)) {
            QSqlDatabase::database(kConexaoServidor).close();
            QSqlDatabase::removeDatabase(kConexaoServidor);
        }
        servidor.reset();
#else
        TFDataModuleConexao::SetAtual(nullptr);
        conexao.reset();
#endif
    }

    static constexpr int Camadas() {
        return QUOR_SALE_CAMADAS;
    }

    QString ArquivoCaixa() const {
        return pasta.filePath(QStringLiteral("QuorPDV.ini"));
    }
    // The settings of the process that signs and transmits: the till's in two tiers, the server's in three.
    QString ArquivoFiscal() const {
        return Camadas() == 3 ? pasta.filePath(QStringLiteral("QuorServer.ini")) : ArquivoCaixa();
    }

    // Another start of the till on the same settings file: a new session.
    std::unique_ptr<TCaixa> NovoCaixa() {
#if QUOR_SALE_CAMADAS == 3
        return std::make_unique<TCaixa>(3, servidor->Port(), ArquivoCaixa());
#else
        return std::make_unique<TCaixa>(2, 0, ArquivoCaixa());
#endif
    }

    // The session a supervisor's operation is called from: in three tiers a new one that pLogin logged in to
    // (password "senha-<login>"), current while it lives; in two tiers none, and the till's own is used.
    std::unique_ptr<TCaixa> SessaoDe(const char* pLogin) {
#if QUOR_SALE_CAMADAS == 3
        std::unique_ptr<TCaixa> sessao = NovoCaixa();
        const QString login = QString::fromLatin1(pLogin);
        EXPECT_TRUE(sessao->Sessao().AutenticaUsuario(login, QStringLiteral("senha-") + login));
        return sessao;
#else
        (void)pLogin;
        return nullptr;
#endif
    }

    TSale& Venda() {
        return caixa->Venda();
    }

    // The database of the tier in use.
    QSqlDatabase Banco() {
#if QUOR_SALE_CAMADAS == 3
        return QSqlDatabase::database(kConexaoServidor);
#else
        return conexao->getConexao();
#endif
    }

    void Sql(const QString& sql) {
        QSqlQuery query(Banco());
        ASSERT_TRUE(query.exec(sql)) << qPrintable(query.lastError().text()) << "\n" << qPrintable(sql);
    }

    QVariant Valor(const QString& sql) {
        QSqlQuery query(Banco());
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    int Contar(const QString& tabela, const QString& filtro = QStringLiteral("1=1")) {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tabela, filtro)).toInt();
    }

    // A supervisor ("super", "senha-super") and a second cashier ("caixa2", "senha-caixa2") of the store.
    void SupervisorNoCadastro() {
        Sql(QStringLiteral("INSERT INTO NFCE_OPERADOR (LOGIN, SENHA, NIVEL_AUTORIZACAO) VALUES ('super', '%1', 'S')")
                .arg(TNfceOperadorController::HashSenha(QStringLiteral("senha-super"))));
        Sql(QStringLiteral("INSERT INTO NFCE_OPERADOR (LOGIN, SENHA, NIVEL_AUTORIZACAO) VALUES ('caixa2', '%1', 'O')")
                .arg(TNfceOperadorController::HashSenha(QStringLiteral("senha-caixa2"))));
    }

    // One item paid in cash and closed: the sale's id.
    int Encerrar() {
        const TSaleResult incluido = Venda().AddItem(1, 1);
        EXPECT_TRUE(incluido) << qPrintable(incluido.Message());
        EXPECT_TRUE(Venda().AddPayment(Tipo("01")));
        const TSaleResult encerrada = Venda().Close();
        EXPECT_TRUE(encerrada) << qPrintable(encerrada.Message());
        return Venda().Header() ? Venda().Header()->Id : 0;
    }
    int Status(int pId) {
        return Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(pId)).toInt();
    }
    QString Chave(int pId) {
        return Valor(QStringLiteral("SELECT CHAVE_ACESSO || DIGITO_CHAVE_ACESSO FROM NFE_CABECALHO WHERE ID = %1")
                         .arg(pId))
            .toString();
    }
    // The last message the operator saw.
    QString Mensagem() const {
        return box.shown.empty() ? QString() : box.shown.back().text;
    }
    // What the local authority answered for the key.
    std::vector<TLocalAuthority::TDocument> DaAutoridade(const QString& pChave) {
        std::vector<TLocalAuthority::TDocument> documentos;
        for (const TLocalAuthority::TDocument& documento : autoridade->State())
            if (documento.Key == pChave)
                documentos.push_back(documento);
        return documentos;
    }

    // Whether xmlsec1, a verifier that is not ours, finds the signature of the document's pSigned (infNFe,
    // infEvento) good with a certificate of the local authority's test CA.
    ::testing::AssertionResult AssinaturaConfere(const QByteArray& pXml, const char* pSigned) {
        const QString caminho = pasta.filePath(QStringLiteral("assinado.xml"));
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(pXml) != pXml.size())
            return ::testing::AssertionFailure() << "could not write " << caminho.toStdString();
        arquivo.close();
        const auto [rc, saida] = CertificadoTeste::Rodar(
            QStringLiteral("xmlsec1"),
            {"--verify", "--trusted-pem", autoridade->CaFile(), "--id-attr:Id",
             QStringLiteral("http://www.portalfiscal.inf.br/nfe:%1").arg(QLatin1String(pSigned)), caminho});
        if (rc == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << saida.toStdString();
    }

    // A statement that the database refuses from now on, until Liberar.
    void Recusar(const QString& nome, const QString& evento, const QString& tabela) {
        Sql(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'recusado no teste'); END")
                .arg(nome, evento, tabela));
    }
    void Liberar(const QString& nome) {
        Sql(QStringLiteral("DROP TRIGGER %1").arg(nome));
    }

    // Sets product pId of the catalogue to the price, ICMS rate and partial totaliser given.
    void Produto(int pId, const char* pPreco, const char* pAliquota, const char* pTotalizador = "") {
        Sql(QStringLiteral("UPDATE PRODUTO SET VALOR_VENDA = %1, ALIQUOTA_ICMS_PAF = %2, TOTALIZADOR_PARCIAL = '%3' "
                           "WHERE ID = %4")
                .arg(QString::fromLatin1(pPreco), QString::fromLatin1(pAliquota), QString::fromLatin1(pTotalizador))
                .arg(pId));
    }

    // The payment type of the catalogue with this code ("01" cash, "03" credit card), as the till loaded it.
    const TNfceTipoPagamentoVO& Tipo(const char* pCodigo) {
        if (const TObjectList<TNfceTipoPagamentoVO>* tipos = caixa->Sessao().ListaTipoPagamento())
            for (const TNfceTipoPagamentoVO* tipo : *tipos)
                if (tipo->Codigo == QLatin1String(pCodigo))
                    return *tipo;
        throw EQuorError(QStringLiteral("O caixa não carregou a forma de pagamento %1").arg(QLatin1String(pCodigo)));
    }

    static inline std::unique_ptr<TLocalAuthority> autoridade;
    QTemporaryDir pasta;
    RecordingErrorBox box;
    std::unique_ptr<TCaixa> caixa;
#if QUOR_SALE_CAMADAS == 3
    static inline const QString kConexaoServidor = QStringLiteral("servidor-venda");
    void AbrirBancoDoServidor() {
        QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexaoServidor);
        banco.setDatabaseName(QDir(servidor->DataDir()).filePath(QStringLiteral("quor.sqlite")));
        banco.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        ASSERT_TRUE(banco.open()) << qPrintable(banco.lastError().text());
    }
    std::unique_ptr<TServerProcess> servidor;
#else
    std::unique_ptr<TFDataModuleConexao> conexao;
#endif
};

}  // namespace SaleTeste
