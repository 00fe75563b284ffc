/*
 * Checks the demo seed against a fresh SQLite database. The DemoData fixture builds an empty
 * database in a temporary folder and makes its connection the current one. The tests then read the
 * seeded tables back with single-value queries. Two local check-digit routines judge the seeded
 * company identifiers, and they are first tested on right and wrong samples. The seed is run with
 * and without an operator login and compared row by row with the catalogue the module exposes. It
 * is also run after a failed attempt and then twice more, to show that the failure leaves nothing
 * and that the second run adds nothing.
 */
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

#include "fiscal/DadosDemonstracao.h"
#include "fiscal/Identifiers.h"
#include "persistence/DataModuleConexao.h"
#include "support/DbFixture.h"
#include "util/QuorError.h"

// The demo data on a fresh SQLite file, as a two-tier till and a server seed it.
namespace {

class DemoData : public ::testing::Test {
protected:
    void SetUp() override { Abrir(); }
    // Runs before the fixture's members are destroyed, so the current-connection pointer is
    // cleared while m_conexao still exists and never points at a freed object.
    void TearDown() override { TFDataModuleConexao::SetAtual(nullptr); }

    // A new empty database in a folder of its own.
    void Abrir() {
        // The connection goes first because replacing m_pasta deletes the previous folder with its
        // database file. Abrir runs again for each case, so every case starts from an empty file
        // rather than one an earlier case filled.
        m_conexao.reset();
        m_pasta = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_pasta->isValid());
        // The settings file goes into the same path that the next line hands to the connection,
        // which ties the connection to this test's own database.
        DbFixture::EscreverArquivo(m_pasta->path(), QStringLiteral("SQLite"), {QStringLiteral("Database=demo.sqlite")});
        m_conexao = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, m_pasta->path());
        m_conexao->Conectar(QStringLiteral("SQLite"));
        TFDataModuleConexao::SetAtual(m_conexao.get());
    }

    // Returns the first column of the first row. A failed statement or an empty result throws
    // EQuorError carrying the SQL, so the test fails instead of comparing against a null QVariant.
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

// Weights 2..9 from the right, twice: what the tax authority checks (rejection 207).
bool CnpjValido(const QString& cnpj) {
    // Any other length is rejected before a digit is read, so at() never runs past the end. A
    // remainder under 2 gives 0. For 11444777000161 the first twelve digits sum to 214, 214 mod 11
    // is 5, so the digit is 11 - 5 = 6. With that 6 included the sum is 230, remainder 10, so the
    // last digit is 1.
    if (cnpj.size() != 14)
        return false;
    const auto digito = [&cnpj](int n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += cnpj.at(n - 1 - i).digitValue() * (2 + i % 8);
        return soma % 11 < 2 ? 0 : 11 - soma % 11;
    };
    return digito(12) == cnpj.at(12).digitValue() && digito(13) == cnpj.at(13).digitValue();
}

// São Paulo's state registration of a trade (12 digits): the 9th and the 12th are check digits.
bool IeSpValida(const QString& ie) {
    // Weights run from the leftmost digit, and the first check digit at index 8 enters the second
    // sum with weight 4. The trailing % 10 turns a remainder of 10 into 0. For 110042490114 the
    // first eight digits sum to 164, remainder 10, digit 0. The first eleven sum to 125, remainder
    // 4, matching the last digit.
    if (ie.size() != 12)
        return false;
    const auto digito = [&ie](std::initializer_list<int> pesos) {
        int soma = 0, i = 0;
        for (int peso : pesos)
            soma += ie.at(i++).digitValue() * peso;
        return soma % 11 % 10;
    };
    return digito({1, 3, 4, 5, 6, 7, 8, 10}) == ie.at(8).digitValue() &&
           digito({3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) == ie.at(11).digitValue();
}

// Each false sample differs from a true one in one check digit, except 14200166000187, which the
// CNPJ rule rejects as it stands.
TEST(DemoIdentifiers, TheCheckDigitRulesOfTheTestKnowRightFromWrong) {
    EXPECT_TRUE(CnpjValido(QStringLiteral("11444777000161")));
    EXPECT_FALSE(CnpjValido(QStringLiteral("11444777000162")));
    EXPECT_FALSE(CnpjValido(QStringLiteral("14200166000187")));
    EXPECT_TRUE(IeSpValida(QStringLiteral("110042490114")));
    EXPECT_FALSE(IeSpValida(QStringLiteral("110042491114")));
    EXPECT_FALSE(IeSpValida(QStringLiteral("110042490115")));
}

TEST_F(DemoData, TheStoreHasItsTillItsCatalogueAndValidIdentifiers) {
    const struct {
        const char* login;
        int operators;
    } cases[] = {
        {"", 0},
        {"demo", 1},
    };
    // An empty login seeds no operator row and "demo" seeds one. All other counts must be the same
    // in both cases.
    for (const auto& c : cases) {
        Abrir();
        DadosDemonstracao::TDemoOptions options;
        options.CertificateFolder = m_pasta->path();
        options.CreateSchema = true;
        options.OperatorLogin = QString::fromLatin1(c.login);
        options.OperatorPasswordHash = QStringLiteral("hash");
        DadosDemonstracao::Criar(*m_conexao, options);
        EXPECT_EQ(Contar("PRODUTO"), 20);
        EXPECT_EQ(Contar("UNIDADE_PRODUTO"), 4);
        EXPECT_EQ(Contar("NFCE_OPERADOR"), c.operators);
        EXPECT_EQ(Contar("NFCE_TIPO_PAGAMENTO"), 4);
        EXPECT_EQ(Valor(QStringLiteral("SELECT CFOP FROM NFCE_CONFIGURACAO WHERE ID = 1")).toInt(), 5102);
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM NFCE_MOVIMENTO WHERE STATUS_MOVIMENTO = 'A'")).toInt(), 1);
        EXPECT_TRUE(CnpjValido(Valor(QStringLiteral("SELECT CNPJ FROM EMPRESA")).toString()));
        EXPECT_TRUE(IeSpValida(Valor(QStringLiteral("SELECT INSCRICAO_ESTADUAL FROM EMPRESA")).toString()));

        // The catalogue that the samples show is the one stored, row for row.
        const std::vector<DadosDemonstracao::TDemoProduct> produtos = DadosDemonstracao::Products();
        // The products are ordered by ID, so the n-th stored row is compared with the n-th entry
        // of Products(). ASSERT_LT stops the loop before produtos[n] could be indexed past its
        // end.
        QSqlQuery linhas(m_conexao->getConexao());
        ASSERT_TRUE(linhas.exec(QStringLiteral("SELECT P.GTIN, P.NOME, P.NCM, P.VALOR_VENDA, P.ALIQUOTA_ICMS_PAF, "
                                               "U.SIGLA FROM PRODUTO P JOIN UNIDADE_PRODUTO U "
                                               "ON U.ID = P.ID_UNIDADE_PRODUTO ORDER BY P.ID")));
        std::size_t n = 0;
        for (; linhas.next(); ++n) {
            ASSERT_LT(n, produtos.size());
            const QString gtin = linhas.value(0).toString();
            ASSERT_EQ(gtin.size(), 13);
            // The 13th digit must be the GTIN check digit of the first twelve, so a seeded code a
            // scanner would reject fails here.
            EXPECT_EQ(Identifiers::GtinCheckDigit(gtin.left(12)), gtin.at(12).digitValue()) << gtin.toStdString();
            EXPECT_EQ(gtin, produtos[n].Gtin);
            EXPECT_EQ(linhas.value(1).toString(), produtos[n].Nome);
            EXPECT_EQ(linhas.value(2).toString(), produtos[n].Ncm);
            EXPECT_NEAR(linhas.value(3).toDouble(), static_cast<double>(produtos[n].Preco), 1e-9);
            EXPECT_NEAR(linhas.value(4).toDouble(), static_cast<double>(produtos[n].AliquotaIcms), 1e-9);
            EXPECT_EQ(linhas.value(5).toString(), produtos[n].Unidade);
        }
        EXPECT_EQ(n, produtos.size());
    }
}

TEST_F(DemoData, TheTillSeedsAnEmptyDatabaseOnceAndAFailedSeedLeavesItEmpty) {
    // A certificate folder under a plain file cannot be made: nothing stays, not even the tables.
    const QString arquivo = QDir(m_pasta->path()).filePath(QStringLiteral("arquivo"));
    QFile bloqueio(arquivo);
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    // The certificate folder would have to be created under a plain file, so the seed throws, and
    // BancoVazio shows that even the schema was rolled back.
    EXPECT_THROW(DadosDemonstracao::PrepararSeVazio(*m_conexao, arquivo + QStringLiteral("/dados")), EQuorError);
    EXPECT_TRUE(DadosDemonstracao::BancoVazio(*m_conexao));

    DadosDemonstracao::PrepararSeVazio(*m_conexao, m_pasta->path());
    EXPECT_FALSE(DadosDemonstracao::BancoVazio(*m_conexao));
    EXPECT_EQ(Contar("PRODUTO"), 20);
    // A second call on a seeded database adds nothing: still 20 products and one company.
    DadosDemonstracao::PrepararSeVazio(*m_conexao, m_pasta->path());
    EXPECT_EQ(Contar("PRODUTO"), 20);
    EXPECT_EQ(Contar("EMPRESA"), 1);
}

TEST(GtinTest, CheckDigit) {
    // With weights 1 and 3 alternating from the left, 7+24+9+3+2+3 = 48. The distance to the next
    // multiple of ten is 50 - 48 = 2.
    EXPECT_EQ(Identifiers::GtinCheckDigit(QStringLiteral("789100200001")), 2);
    EXPECT_EQ(Identifiers::GtinCheckDigit(QStringLiteral("400638133393")), 1);  // 4006381333931
}

}  // namespace
