// The reader and the generic VO fill, on SQLite rows written with raw SQL.

#include <gtest/gtest.h>

#include "support/DbPrint.h"

#include "model/NfeCabecalhoVO.h"
#include "model/ProdutoVO.h"
#include "model/TributOperacaoFiscalVO.h"
#include "persistence/GenericVO.h"
#include "persistence/QuorORM.h"
#include "support/DbFixture.h"

namespace {

// Checks the reader that TQuorORM::Consultar returns, and the TGenericVO fill, against SQLite rows
// written by raw SQL. It covers reported column types, text dates turned into OLE day values,
// nulls, column-name case and a conversion that fails partway. Leitor empties PRODUTO and
// NFE_CABECALHO, Sql writes through the fixture's connection, and Ler opens a reader already on
// its first row. The plain tests check column captions and lengths, and the QDateTime to OLE
// conversion in both directions.
class Leitor : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            FBanco = &DbFixture::Banco("SQLite");
            FBanco->Limpar({"PRODUTO", "NFE_CABECALHO"});
        } catch (const EQuorError& e) {
            FAIL() << e.Message().toStdString();
        }
    }
    void Sql(const QString& sql) { DbFixture::Sql(FBanco->Conexao(), sql); }
    std::unique_ptr<TDBXReader> Ler(const QString& sql) {
        // No filter and page "-1", so the statement runs as written and returns every row.
        std::unique_ptr<TDBXReader> reader = TQuorORM::Consultar(sql, QString(), "-1");
        EXPECT_TRUE(reader->Next()) << sql.toStdString();
        return reader;
    }
    DbFixture::TBanco* FBanco = nullptr;
};

TEST_F(Leitor, InformaOTipoDeCadaColuna) {
    Sql("INSERT INTO NFE_CABECALHO (ID, NUMERO, VALOR_TOTAL, DATA_HORA_EMISSAO) "
        "VALUES (1, 'A', 2.5, '2017-03-05 14:30:15.250')");
    auto reader = Ler("SELECT ID, NUMERO, VALOR_TOTAL, DATA_HORA_EMISSAO FROM NFE_CABECALHO");
    ASSERT_EQ(reader->ColumnCount(), 4);
    // The date column holds text, yet the reader is expected to report TimeStamp, and Bcd for the
    // decimal column.
    EXPECT_EQ(reader->ColumnType(0), TDBXDataType::Int32);
    EXPECT_EQ(reader->ColumnType(1), TDBXDataType::WideString);
    EXPECT_EQ(reader->ColumnType(2), TDBXDataType::Bcd);
    EXPECT_EQ(reader->ColumnType(3), TDBXDataType::TimeStamp);
    EXPECT_EQ(reader->ColumnName(3), "DATA_HORA_EMISSAO");
}

TEST_F(Leitor, DataGuardadaComoTextoVoltaComoDataEHora) {
    // DataHoraOleIdaEVolta converts 06:00 on the day before day 0 to -1.25, yet the last two
    // cases, read from a column, are expected as 0 like an unset date.
    const struct {
        const char* texto;
        TDateTime esperado;
    } casos[] = {
        {"2017-03-05 14:30:15.250",
         DateTimeFromQDateTime(QDateTime(QDate(2017, 3, 5), QTime(14, 30, 15, 250), Qt::UTC))},
        {"2017-03-05", DateTimeFromQDateTime(QDateTime(QDate(2017, 3, 5), QTime(0, 0), Qt::UTC))},
        {"1899-12-30 00:00:00", 0},  // day 0 and earlier: no value
        {"1899-12-29 12:00:00", 0},
    };
    int id = 0;
    for (const auto& c : casos) {
        ++id;
        // Rows are not cleared between cases, so each case gets its own ID for the WHERE below.
        Sql(QStringLiteral("INSERT INTO NFE_CABECALHO (ID, DATA_HORA_EMISSAO) VALUES (%1, '%2')").arg(id).arg(c.texto));
        auto reader = Ler(QStringLiteral("SELECT * FROM NFE_CABECALHO WHERE ID = %1").arg(id));
        auto cabecalho = TGenericVO<TNfeCabecalhoVO>::FromDBXReader(*reader);
        EXPECT_DOUBLE_EQ(cabecalho->DataHoraEmissao, c.esperado) << c.texto;
    }
}

TEST_F(Leitor, NulosDeixamOValorDoConstrutor) {
    Sql("INSERT INTO PRODUTO (ID) VALUES (5)");
    auto reader = Ler("SELECT * FROM PRODUTO");
    auto produto = TGenericVO<TProdutoVO>::FromDBXReader(*reader);
    EXPECT_EQ(produto->Id, 5);
    EXPECT_EQ(produto->Nome, "");
    EXPECT_EQ(produto->ValorVenda, 0.0L);
    EXPECT_EQ(produto->IdUnidadeProduto, 0);
    ASSERT_TRUE(produto->UnidadeProdutoVO);  // the constructor's children exist
}

TEST_F(Leitor, NomeEmMinusculasSoPreencheComMaiusculas) {
    Sql("INSERT INTO PRODUTO (ID, NOME, VALOR_VENDA) VALUES (7, 'Café', 1.005)");
    // The aliases id and nome are lower case, NOME is upper case, and EXTRA matches no field.
    // FromDBXReader is expected to fill Id from id, while FillFromDBXReader leaves Id at 0 and
    // takes only upper-case names.
    auto reader = Ler("SELECT ID AS id, NOME AS nome, NOME AS NOME, VALOR_VENDA, 'x' AS EXTRA FROM PRODUTO");
    auto criado = TGenericVO<TProdutoVO>::FromDBXReader(*reader);
    EXPECT_EQ(criado->Id, 7);
    EXPECT_EQ(criado->Nome, "Café");
    EXPECT_EQ(criado->ValorVenda, 1.005L);  // the six decimals come back as the extended value written

    TProdutoVO preenchido;
    // The same reader, still on its row, is reused; the test relies on FromDBXReader not advancing
    // it.
    FillFromDBXReader(preenchido, *reader);
    EXPECT_EQ(preenchido.Id, 0);
    EXPECT_EQ(preenchido.Nome, "Café");  // from the upper-case column only
    EXPECT_EQ(preenchido.ValorVenda, 1.005L);
}

TEST_F(Leitor, TextoQueNaoEhNumeroFalhaNaConversao) {
    Sql("INSERT INTO PRODUTO (ID, NOME) VALUES (8, 'abc')");
    // NOME is read a second time under the name ID_UNIDADE_PRODUTO. The text 'abc' therefore meets
    // an integer field after ID was set and before the real NOME is reached.
    auto reader = Ler("SELECT ID, NOME AS ID_UNIDADE_PRODUTO, NOME FROM PRODUTO");
    TProdutoVO produto;
    EXPECT_THROW(FillFromDBXReader(produto, *reader), EQuorError);
    EXPECT_EQ(produto.Id, 8);  // columns before the failing one were assigned
    EXPECT_EQ(produto.Nome, "");
}

TEST(GenericVO, LegendaETamanhoDaColuna) {
    const struct {
        const char* coluna;
        const char* legenda;
        int tamanho;
    } casos[] = {{"NOME", "Nome", 300}, {"ID", "", 0}, {"nome", "", 0}, {"NAO_EXISTE", "", 0}};
    // Lookups are case-sensitive: "nome" finds nothing, like an unknown name. ID has no caption or
    // length, so it gives "" and 0.
    for (const auto& c : casos) {
        EXPECT_EQ(TGenericVO<TProdutoVO>::FieldCaption(c.coluna), QString::fromUtf8(c.legenda)) << c.coluna;
        EXPECT_EQ(TGenericVO<TProdutoVO>::FieldLength(c.coluna), c.tamanho) << c.coluna;
    }
    // A dotted name reaches a column shown from an association. The object returned is a plain
    // TColumn that carries that column's caption, length and transient flag.
    const std::unique_ptr<TColumn> exibida = TGenericVO<TTributOperacaoFiscalVO>::GetColumn("CFOP.DESCRICAO");
    ASSERT_TRUE(exibida);
    EXPECT_EQ(dynamic_cast<TColumnDisplay*>(exibida.get()), nullptr);  // a plain copy
    EXPECT_EQ(exibida->Caption(), "Descrição CFOP");
    EXPECT_EQ(exibida->Length(), 200);
    EXPECT_TRUE(exibida->Transiente());
    EXPECT_FALSE(TGenericVO<TProdutoVO>::GetColumn("ID"));
}

TEST(GenericVO, DataHoraOleIdaEVolta) {
    const struct {
        QDateTime dataHora;
        TDateTime ole;
    } casos[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC), 0},
        {QDateTime(QDate(1900, 1, 1), QTime(6, 0), Qt::UTC), 2.25},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC), -1.25},
        {QDateTime(QDate(2017, 3, 5), QTime(12, 0), Qt::UTC), 42799.5},
    };
    // Both directions are exact for these values: day 0 is 0, and two days and six hours is 2.25.
    // Before day 0 the time is added away from zero, so 06:00 on day -1 is -1.25.
    for (const auto& c : casos) {
        EXPECT_DOUBLE_EQ(DateTimeFromQDateTime(c.dataHora), c.ole);
        EXPECT_EQ(QDateTimeFromDateTime(c.ole), c.dataHora);
    }
}

}  // namespace
