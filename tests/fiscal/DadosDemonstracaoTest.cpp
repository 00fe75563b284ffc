#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "fiscal/DadosDemonstracao.h"
#include "persistence/DataModuleConexao.h"
#include "support/DbFixture.h"
#include "util/QuorError.h"

// The demo data on a fresh SQLite file, as a two-tier till and a server seed it.
namespace {

using DadosDemonstracao::TDemoEdition;

class DemoData : public ::testing::Test {
protected:
    void SetUp() override { Abrir(); }
    void TearDown() override { TFDataModuleConexao::SetAtual(nullptr); }

    // A new empty database in a folder of its own.
    void Abrir() {
        m_conexao.reset();
        m_pasta = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_pasta->isValid());
        DbFixture::EscreverArquivo(m_pasta->path(), QStringLiteral("SQLite"), {QStringLiteral("Database=demo.sqlite")});
        m_conexao = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, m_pasta->path());
        m_conexao->Conectar(QStringLiteral("SQLite"));
        TFDataModuleConexao::SetAtual(m_conexao.get());
    }

    QVariant Valor(const QString& sql) {
        QSqlQuery query(m_conexao->getConexao());
        if (!query.exec(sql) || !query.next())
            throw EQuorError(sql);
        return query.value(0);
    }
    int Contar(const char* tabela) { return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabela).toInt(); }

    std::unique_ptr<QTemporaryDir> m_pasta;
    std::unique_ptr<TFDataModuleConexao> m_conexao;
};

TEST_F(DemoData, EachEditionHasItsTillItsCatalogueAndValidGtins) {
    const struct {
        TDemoEdition edition;
        const char* login;
        int products, units, shifts, operators;
    } cases[] = {
        {TDemoEdition::Till, "", 6, 1, 1, 0},
        {TDemoEdition::Store, "demo", 20, 4, 0, 1},
    };
    for (const auto& c : cases) {
        Abrir();
        DadosDemonstracao::TDemoOptions options;
        options.Edition = c.edition;
        options.CertificateFolder = m_pasta->path();
        options.CreateSchema = true;
        options.OperatorLogin = QString::fromLatin1(c.login);
        options.OperatorPasswordHash = QStringLiteral("hash");
        DadosDemonstracao::Criar(*m_conexao, options);
        EXPECT_EQ(Contar("PRODUTO"), c.products);
        EXPECT_EQ(Contar("UNIDADE_PRODUTO"), c.units);
        EXPECT_EQ(Contar("NFCE_TURNO"), c.shifts);
        EXPECT_EQ(Contar("NFCE_OPERADOR"), c.operators);
        EXPECT_EQ(Contar("NFCE_TIPO_PAGAMENTO"), 4);
        EXPECT_EQ(Valor(QStringLiteral("SELECT CFOP FROM NFCE_CONFIGURACAO WHERE ID = 1")).toInt(), 5102);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM NFCE_MOVIMENTO WHERE STATUS_MOVIMENTO = 'A'")).toInt(), 1);
        QSqlQuery gtins(m_conexao->getConexao());
        ASSERT_TRUE(gtins.exec(QStringLiteral("SELECT GTIN FROM PRODUTO")));
        while (gtins.next()) {
            const QString gtin = gtins.value(0).toString();
            ASSERT_EQ(gtin.size(), 13);
            EXPECT_EQ(DadosDemonstracao::GtinCheckDigit(gtin.left(12)), gtin.at(12).digitValue()) << gtin.toStdString();
        }
    }
}

TEST_F(DemoData, TheTillSeedsAnEmptyDatabaseOnceAndAFailedSeedLeavesItEmpty) {
    // A certificate folder under a plain file cannot be made: nothing stays, not even the tables.
    const QString arquivo = QDir(m_pasta->path()).filePath(QStringLiteral("arquivo"));
    QFile bloqueio(arquivo);
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    EXPECT_THROW(DadosDemonstracao::PrepararSeVazio(*m_conexao, arquivo + QStringLiteral("/dados")), EQuorError);
    EXPECT_TRUE(DadosDemonstracao::BancoVazio(*m_conexao));

    DadosDemonstracao::PrepararSeVazio(*m_conexao, m_pasta->path());
    EXPECT_FALSE(DadosDemonstracao::BancoVazio(*m_conexao));
    EXPECT_EQ(Contar("PRODUTO"), 6);
    DadosDemonstracao::PrepararSeVazio(*m_conexao, m_pasta->path());
    EXPECT_EQ(Contar("PRODUTO"), 6);
    EXPECT_EQ(Contar("EMPRESA"), 1);
}

TEST(GtinTest, CheckDigit) {
    EXPECT_EQ(DadosDemonstracao::GtinCheckDigit(QStringLiteral("789100200001")), 2);
    EXPECT_EQ(DadosDemonstracao::GtinCheckDigit(QStringLiteral("400638133393")), 1);  // 4006381333931
}

}  // namespace
