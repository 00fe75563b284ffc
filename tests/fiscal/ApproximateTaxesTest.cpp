// The approximate-tax table of Lei 12.741/2012: imported from the published
// CSV (UTF-8 or Latin-1) into a fresh SQLite database, looked up by NCM and
// the goods' origin, turned into an item's amounts, and printed on the DANFE
// of a stored sale, read back with pdftotext.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <tuple>

#include "fiscal/AccessKey.h"
#include "fiscal/ApproximateTaxes.h"
#include "fiscal/DadosDanfe.h"
#include "fiscal/DanfeNfce.h"
#include "fiscal/Money.h"
#include "fiscal/SaleMath.h"
#include "model/NfeCabecalhoVO.h"
#include "persistence/QuorORM.h"
#include "support/DanfeProbe.h"
#include "support/TestDatabase.h"
#include "util/QuorError.h"

namespace {

// The folder holding tabela-utf8.csv and tabela-latin1.csv, fixed at compile time by the
// QUOR_TRIBUTOS_FIXTURES macro.
const QString kFixtures = QStringLiteral(QUOR_TRIBUTOS_FIXTURES);

// Joins the fixture folder with a file name taken as Latin-1 bytes.
QString Fixture(const char* name) {
    return QDir(kFixtures).filePath(QString::fromLatin1(name));
}

// Amounts are compared as whole cents from Money::ToCents, so every expectation below is an exact
// integer rather than a long double equality.
qint64 Cents(long double value) {
    return Money::ToCents(value);
}

// Each test gets its own TTestDatabase and temporary folder, so no import or trigger from one test
// reaches another; m_arquivos numbers the files Arquivo writes.
class TributosAproximados : public ::testing::Test {
protected:
    // A file of this content in a folder of its own.
    QString Arquivo(const QByteArray& content) {
        // Pre-increment makes the names tabela-1.csv, tabela-2.csv and so on, one new file per
        // call, so a case never imports an earlier case's content.
        const QString path = m_pasta.filePath(QStringLiteral("tabela-%1.csv").arg(++m_arquivos));
        QFile file(path);
        // A short write counts as failure too: importing a truncated file would test the wrong
        // content, so it throws instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            throw EQuorError(QStringLiteral("Não foi possível escrever ") + path);
        return path;
    }

    ApproximateTaxes::TImportResult Importar(const QString& path) {
        // Import writes through the fixture's connection; Lookup and ForItem below take no
        // connection yet see what it wrote.
        return ApproximateTaxes::Import(m_banco.Conexao(), path);
    }

    // The table's rows as raw SQL reads them, in a stable order, one text per row.
    QStringList Linhas() {
        QStringList linhas;
        // ORDER BY TIPO, CODIGO, EX fixes the order the tests index into: for the UTF-8 fixture,
        // linhas[0] is 09012100 without an ex, linhas[1] the same NCM with ex 01, linhas[3]
        // 22021000, and linhas[4] and linhas[5] the type 1 and type 2 rows.
        for (const QVariantList& row :
             m_banco.Linhas(QStringLiteral("SELECT TIPO, CODIGO, EX, DESCRICAO, NACIONAL_FEDERAL, IMPORTADOS_FEDERAL, "
                                           "ESTADUAL, MUNICIPAL, VIGENCIA_INICIO, VIGENCIA_FIM, CHAVE, VERSAO, FONTE "
                                           "FROM QUOR_TRIBUTOS_APROXIMADOS ORDER BY TIPO, CODIGO, EX"))) {
            QStringList campos;
            for (const QVariant& value : row)
                campos << value.toString();
            // Each column goes through QVariant::toString and the row is joined with '|', so an
            // empty EX shows as two adjacent bars and a REAL of 18.00 as 18.
            linhas << campos.join(QLatin1Char('|'));
        }
        return linhas;
    }

    // A fresh database per test, with no table loaded until a test imports one.
    TTestDatabase m_banco;
    // Holds the files Arquivo writes and the path of the missing file; removed with the fixture.
    QTemporaryDir m_pasta;
    int m_arquivos = 0;
};

TEST_F(TributosAproximados, TheUtf8AndTheLatin1FilesAreReadAsTheyAreWritten) {
    // Import reports the rows it stored, the encoding it detected, and the source and version read
    // from the file, which every stored row then carries.
    const ApproximateTaxes::TImportResult utf8 = Importar(Fixture("tabela-utf8.csv"));
    EXPECT_EQ(utf8.Rows, 6);
    EXPECT_EQ(utf8.Encoding, QStringLiteral("UTF-8"));
    EXPECT_EQ(utf8.Source, QStringLiteral("IBPT"));
    EXPECT_EQ(utf8.Version, QStringLiteral("25.1.A"));
    const QStringList linhas = Linhas();
    ASSERT_EQ(linhas.size(), 6) << linhas.join(QLatin1Char('\n')).toStdString();
    // Accents, a quoted ";" and whole percentages come through; dates are kept as ISO dates.
    EXPECT_EQ(linhas[0], QStringLiteral("0|09012100||Café torrado, não descafeinado|13.45|15.45|18|0|2025-01-01|"
                                        "2025-06-30|A1B2C3|25.1.A|IBPT"));
    // Fields 0 to 3 are TIPO, CODIGO, EX and DESCRICAO: the same NCM again, told apart only by its
    // ex 01.
    EXPECT_EQ(linhas[1].section(QLatin1Char('|'), 0, 3), QStringLiteral("0|09012100|01|Café torrado em grão"));
    // Fields 1 to 7 run from CODIGO to MUNICIPAL; the quoted ';' stays inside DESCRICAO instead of
    // splitting the line.
    EXPECT_EQ(linhas[3].section(QLatin1Char('|'), 1, 7),
              QStringLiteral("22021000||Águas minerais; com adição de açúcar|16.33|25.1|25|1.5"));
    // Types 1 and 2 sort after every type 0 row, whatever their code.
    EXPECT_EQ(linhas[4].section(QLatin1Char('|'), 0, 1), QStringLiteral("1|115021000"));
    EXPECT_EQ(linhas[5].section(QLatin1Char('|'), 0, 1), QStringLiteral("2|0107"));

    // A second import replaces the first: an NCM only the first had is gone.
    const ApproximateTaxes::TImportResult latin1 = Importar(Fixture("tabela-latin1.csv"));
    // Only the second file's two rows remain, its Latin-1 accents decoded to the same text as the
    // UTF-8 ones.
    EXPECT_EQ(latin1.Rows, 2);
    EXPECT_EQ(latin1.Encoding, QStringLiteral("Latin-1"));
    EXPECT_EQ(latin1.Source, QStringLiteral("IBPT/São Paulo"));
    EXPECT_EQ(Linhas(), (QStringList{QStringLiteral("0|09012100||Café torrado, não descafeinado|11.11|22.22|12|0|"
                                                    "2025-07-01|2025-12-31|D4E5F6|25.2.B|IBPT/São Paulo"),
                                     QStringLiteral("0|10063021||Arroz semibranqueado ou branqueado, polido ou "
                                                    "brunido|4.2|6.1|7|0|2025-07-01|2025-12-31|D4E5F6|25.2.B|IBPT/São "
                                                    "Paulo")}));
    // 22021000 was only in the first file, so after the replacement Lookup finds nothing for it.
    EXPECT_FALSE(ApproximateTaxes::Lookup(QStringLiteral("22021000"), 0).has_value());
    // The coffee row now answers with the second file's source and version, not the first's.
    const std::optional<ApproximateTaxes::TRates> cafe = ApproximateTaxes::Lookup(QStringLiteral("09012100"), 0);
    ASSERT_TRUE(cafe.has_value());
    EXPECT_EQ(cafe->Source, QStringLiteral("IBPT/São Paulo"));
    EXPECT_EQ(cafe->Version, QStringLiteral("25.2.B"));
}

TEST_F(TributosAproximados, ABadFileSaysWhichLineIsWrongAndChangesNothing) {
    const QByteArray cabecalho = "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
                                 "vigenciainicio;vigenciafim;chave;versao;fonte\n";
    // A valid data line; each case below breaks one thing in it or around it.
    const QByteArray boa = "01012100;;0;Cavalos reprodutores;4.20;6.10;18.00;0.00;01/01/2025;30/06/2025;X;1;IBPT\n";
    // QByteArray::replace changes its object in place, so the lambda copies boa first and boa
    // stays valid for the next case.
    const auto trocar = [&boa](const char* de, const char* para) { return QByteArray(boa).replace(de, para); };
    // Each case: a label for the trace, the file's bytes and a piece the error message must
    // contain.
    const struct {
        const char* caso;
        QByteArray conteudo;
        const char* mensagem;
    } casos[] = {
        {"outro cabeçalho", "codigo;ex;tipo;descricao;federal;estadual\n" + boa, "linha 1: o cabeçalho"},
        {"campo a menos", cabecalho + boa + "22021000;;0;Água;16.33;25.10;25.00;01/01/2025;30/06/2025;X;1;IBPT\n",
         "linha 3: 12 campos"},
        {"vírgula decimal", cabecalho + "22021000;;0;Água;16,33;25.10;25.00;0.00;01/01/2025;30/06/2025;X;1;IBPT\n",
         "linha 2: nacionalfederal \"16,33\""},
        {"percentual acima de 100", cabecalho + boa + trocar("01012100", "22021000").replace("18.00", "100.01"),
         "linha 3: estadual"},
        {"data impossível", cabecalho + trocar("30/06/2025", "31/02/2025"), "linha 2: vigenciafim \"31/02/2025\""},
        {"vigência ao contrário", cabecalho + trocar("01/01/2025", "01/07/2025"), "linha 2: a vigência termina"},
        {"tipo desconhecido", cabecalho + trocar(";;0;", ";;3;"), "linha 2: o tipo \"3\""},
        {"NCM de 7 dígitos", cabecalho + trocar("01012100", "0101210"), "linha 2: o NCM \"0101210\""},
        {"código com letras", cabecalho + trocar("01012100", "0101210A"), "linha 2: o código \"0101210A\""},
        {"código repetido", cabecalho + boa + "\n" + boa,
         "linha 4: o código 01012100 (ex \"\", tipo 0) já está na linha 2"},
        {"sem fonte", cabecalho + trocar(";IBPT", ";"), "linha 2: sem fonte"},
        {"aspas abertas", cabecalho + trocar("Cavalos", "\"Cavalos"), "linha 2: aspas sem fechamento"},
        {"só o cabeçalho", cabecalho, "não tem nenhuma linha de dados"},
        {"arquivo vazio", "\n\n", "está vazia"},
    };
    // A table is loaded first so every failed import is checked against six existing rows, which
    // must survive each case unchanged.
    Importar(Fixture("tabela-utf8.csv"));
    const QStringList antes = Linhas();
    ASSERT_EQ(antes.size(), 6);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        try {
            // Reaching the next line means the bad file was accepted.
            Importar(Arquivo(caso.conteudo));
            ADD_FAILURE() << "importou";
        } catch (const EQuorError& erro) {
            // Only a fragment is matched, so the message may say more around it.
            EXPECT_TRUE(erro.Message().contains(QString::fromUtf8(caso.mensagem))) << erro.Message().toStdString();
        }
        // Checked after every case, so a failure that cleared or changed the table shows at its
        // own case.
        EXPECT_EQ(Linhas(), antes);
    }
    // A file that is not there.
    EXPECT_THROW(Importar(m_pasta.filePath(QStringLiteral("nao-existe.csv"))), EQuorError);
    EXPECT_EQ(Linhas(), antes);
}

TEST_F(TributosAproximados, ALineTheDatabaseRefusesRollsTheWholeImportBack) {
    Importar(Fixture("tabela-utf8.csv"));
    const QStringList antes = Linhas();
    // A trigger makes SQLite abort the insert of the rice row, which the Latin-1 file holds and
    // the UTF-8 one does not; RAISE(ABORT) backs out only that statement, so undoing the earlier
    // delete is left to the import's own transaction.
    m_banco.Sql(QStringLiteral("CREATE TRIGGER RECUSA_ARROZ BEFORE INSERT ON QUOR_TRIBUTOS_APROXIMADOS "
                               "WHEN NEW.CODIGO = '10063021' BEGIN SELECT RAISE(ABORT, 'recusado no teste'); END"));
    // The refused row is the file's first: the old rows were already deleted in the same transaction.
    try {
        Importar(Fixture("tabela-latin1.csv"));
        ADD_FAILURE() << "importou";
    } catch (const EQuorError& erro) {
        // The message names the file's line and says that the database, not the parser, refused
        // it.
        EXPECT_TRUE(erro.Message().contains(QStringLiteral("linha 2: o banco recusou")))
            << erro.Message().toStdString();
    }
    // Equal to the rows before: the delete of the old rows was undone together with the failed
    // insert.
    EXPECT_EQ(Linhas(), antes);
}

TEST_F(TributosAproximados, NationalAndImportedGoodsTakeTheirFederalRate) {
    Importar(Fixture("tabela-utf8.csv"));
    // Origins 1, 2, 6 and 7 take the imported federal rate of 15.45; 0, 3, 4, 5 and 8 take the
    // national 13.45.
    const struct {
        int origem;
        long double federal;
    } casos[] = {{0, 13.45L}, {1, 15.45L}, {2, 15.45L}, {3, 13.45L}, {4, 13.45L},
                 {5, 13.45L}, {6, 15.45L}, {7, 15.45L}, {8, 13.45L}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.origem);
        const std::optional<ApproximateTaxes::TRates> taxas =
            ApproximateTaxes::Lookup(QStringLiteral("09012100"), caso.origem);
        ASSERT_TRUE(taxas.has_value());
        // Rates are compared as rounded hundredths, since 13.45 has no exact long double form.
        EXPECT_EQ(std::llroundl(taxas->Federal * 100), std::llroundl(caso.federal * 100));
        // The row without an "ex", not the "ex 01" one; state and municipal rates do not depend on the origin.
        EXPECT_EQ(std::llroundl(taxas->State * 100), 1800);
        EXPECT_EQ(std::llroundl(taxas->Municipal * 100), 0);
        EXPECT_EQ(taxas->Source, QStringLiteral("IBPT"));
        EXPECT_EQ(taxas->Version, QStringLiteral("25.1.A"));
    }
    // Origins outside 0 to 8 throw instead of returning nothing.
    for (const int origem : {-1, 9})
        EXPECT_THROW(ApproximateTaxes::Lookup(QStringLiteral("09012100"), origem), EQuorError) << origem;
}

TEST_F(TributosAproximados, AnNcmTheTableLacksOrNoTableAtAllGivesNothing) {
    // No table yet.
    EXPECT_FALSE(ApproximateTaxes::IsLoaded(m_banco.Conexao()));
    EXPECT_FALSE(ApproximateTaxes::Lookup(QStringLiteral("09012100"), 0).has_value());
    EXPECT_FALSE(ApproximateTaxes::ForItem(QStringLiteral("09012100"), 0, 10).has_value());

    Importar(Fixture("tabela-utf8.csv"));
    EXPECT_TRUE(ApproximateTaxes::IsLoaded(m_banco.Conexao()));
    // "0901.21.00" is found like "09012100", while a seven-digit code, an empty one and an
    // unlisted NCM are simply not found.
    const struct {
        const char* ncm;
        bool achado;
    } casos[] = {
        {"09012100", true},
        {"0901.21.00", true},
        {"22021000", true},
        {"07133319", false},
        // The service rows (NBS, LC 116) are no goods' NCM.
        {"0107", false},
        {"115021000", false},
        {"", false},
        {"0901210", false},
    };
    // Origin 0 throughout; only whether a row is found matters here.
    for (const auto& caso : casos)
        EXPECT_EQ(ApproximateTaxes::Lookup(QString::fromLatin1(caso.ncm), 0).has_value(), caso.achado) << caso.ncm;
}

TEST(TributosAproximadosValores, EachAmountIsRoundedToTheCentAndTheTotalIsTheirSum) {
    // Each case gives a value, three rates in percent and the expected cents of each amount.
    const struct {
        long double valor, federal, estadual, municipal;
        qint64 centavosFederal, centavosEstadual, centavosMunicipal;
    } casos[] = {
        // 10.00 x 13.45 % = 1.345: the half cent goes up.
        {10, 13.45L, 18, 0, 135, 180, 0},
        // Below the half cent, down; at it, up.
        {0.10L, 4.99L, 5, 0.01L, 0, 1, 0},
        // Three amounts of 0.45 cent each: 0 + 0 + 0, not the 1 cent of their unrounded sum.
        {0.30L, 1.5L, 1.5L, 1.5L, 0, 0, 0},
        // Six decimals of a rate count.
        {33.33L, 33.333333L, 0.000001L, 100, 1111, 0, 3333},
        // A negative value (a returned item) rounds away from zero, like a positive one.
        {-10, 13.45L, 18, 0.05L, -135, -180, -1},
        {0, 13.45L, 18, 2, 0, 0, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(static_cast<double>(caso.valor));
        // The expected cents fit rounding each amount to the cent on its own: in the second case
        // 0.10 × 4.99 % = 0.00499 gives 0, 0.10 × 5 % = 0.005 gives 1 cent and 0.10 × 0.01 % gives
        // 0.
        const ApproximateTaxes::TItemTaxes valores = ApproximateTaxes::Amounts(
            {.Federal = caso.federal, .State = caso.estadual, .Municipal = caso.municipal, .Source = {}, .Version = {}},
            caso.valor);
        EXPECT_EQ(Cents(valores.Federal), caso.centavosFederal);
        EXPECT_EQ(Cents(valores.State), caso.centavosEstadual);
        EXPECT_EQ(Cents(valores.Municipal), caso.centavosMunicipal);
        // Total is the sum of the rounded amounts: the fourth case totals 1111 + 0 + 3333 = 4444,
        // from 33.33 × 33.333333 % = 11.10999… rounded to 11.11 and 33.33 × 100 % = 33.33.
        EXPECT_EQ(Cents(valores.Total), caso.centavosFederal + caso.centavosEstadual + caso.centavosMunicipal);
    }
}

// A stored sale with items of these NCMs, origins and values, as the sale's arithmetic prices them.
struct TItemVenda {
    const char* ncm;
    int origem;
    // Quantity, unit price, discount and other expenses, as the item's commercial fields take
    // them; the origin goes to its ICMS record.
    long double quantidade, unitario, desconto, despesas;
};

// Stores one sale and returns its id: a header, then one item and one ICMS record per entry, then
// a single payment for the items' total; items are numbered from 1 and named ITEM 1, ITEM 2 and so
// on, which the DANFE text tests look for.
int GravarVenda(std::initializer_list<TItemVenda> itens) {
    TNfeCabecalhoVO venda;
    venda.Numero = QStringLiteral("000000001");
    venda.Serie = QStringLiteral("001");
    venda.Ambiente = 2;
    venda.ChaveAcesso = QStringLiteral("3526121122233300018165001000000001123456789");
    // The check digit is computed from the key by AccessKey::CheckDigit rather than written out,
    // so it always matches the key.
    venda.DigitoChaveAcesso = QString::number(AccessKey::CheckDigit(venda.ChaveAcesso));
    const int id = TQuorORM::Inserir(venda);
    int numero = 0;
    long double total = 0;
    for (const TItemVenda& i : itens) {
        TNfeDetalheVO item;
        item.IdNfeCabecalho = id;
        item.NumeroItem = ++numero;
        item.NomeProduto = QStringLiteral("ITEM %1").arg(numero);
        item.Ncm = QString::fromLatin1(i.ncm);
        item.UnidadeComercial = QStringLiteral("UN");
        item.QuantidadeComercial = i.quantidade;
        item.ValorUnitarioComercial = i.unitario;
        item.ValorDesconto = i.desconto;
        item.ValorOutrasDespesas = i.despesas;
        // PriceItem sets the item's values, including the ValorTotal summed below, from its
        // quantity, price, discount and expenses.
        SaleMath::PriceItem(item, SaleMath::SituationForProduct(QStringLiteral("3"), QString(), 18));
        // Set after pricing, so the stored ICMS record carries the case's origin.
        item.NfeDetalheImpostoIcmsVO->OrigemMercadoria = i.origem;
        total += item.ValorTotal;
        // The item is inserted first so that its id can link the ICMS record inserted next.
        item.NfeDetalheImpostoIcmsVO->IdNfeDetalhe = TQuorORM::Inserir(item);
        TQuorORM::Inserir(*item.NfeDetalheImpostoIcmsVO);
    }
    TNfeFormaPagamentoVO pagamento;
    pagamento.IdNfeCabecalho = id;
    pagamento.Forma = QStringLiteral("01");
    // The payment covers exactly the sum of the item totals.
    pagamento.Valor = total;
    pagamento.Estorno = QStringLiteral("N");
    TQuorORM::Inserir(pagamento);
    return id;
}

QString TextoDoDanfe(int venda) {
    // simplified() turns every run of whitespace into one space, so a phrase the PDF breaks across
    // lines still matches a single-line string.
    return DanfeProbe::Ler(TDanfeNfce::GerarPdf(venda, TConfiguracaoDanfe())).Texto.simplified();
}

TEST_F(TributosAproximados, TheDanfePrintsTheSumOfTheItemsFiguresAndTheSource) {
    Importar(Fixture("tabela-utf8.csv"));
    const int venda = GravarVenda({
        // 2 x 18.90 - 0.80 = 37.00 national: 4.98 (4.9765), 6.66, 0.00.
        {"09012100", 0, 2, 18.9L, 0.8L, 0},
        // 9.99 + 0.01 = 10.00 imported: 2.51, 2.50, 0.15.
        {"22021000", 1, 1, 9.99L, 0, 0.01L},
        // Not in the table: nothing.
        {"07133319", 0, 1, 8.49L, 0, 0},
    });
    // Carregar reads the stored sale back; TributosAproximados gives the sum over the two items
    // the table has rows for.
    const TDadosDanfe dados = TDadosDanfe::Carregar(venda);
    ASSERT_EQ(dados.Itens.size(), 3u);
    const std::optional<ApproximateTaxes::TItemTaxes> soma = dados.TributosAproximados();
    ASSERT_TRUE(soma.has_value());
    // Federal: 13.45 % of 37.00 = 4.9765, rounded to 4.98, plus the imported rate of 25.1 % of
    // 10.00 = 2.51.
    EXPECT_EQ(Cents(soma->Federal), 498 + 251);
    // State: 18 % of 37.00 = 6.66 plus 25 % of 10.00 = 2.50; the unlisted item adds nothing.
    EXPECT_EQ(Cents(soma->State), 666 + 250);
    EXPECT_EQ(Cents(soma->Municipal), 15);
    // What the DANFE totals is what the invoice's items carry as vTotTrib, item by item.
    qint64 vTotTrib = 0;
    // ForItem takes each item's net value (37.00, 10.00, 8.49) and returns nothing for the
    // unlisted NCM, so only two items add to vTotTrib.
    for (const auto& [ncm, origem, liquido] :
         {std::tuple{"09012100", 0, 37.0L}, std::tuple{"22021000", 1, 10.0L}, std::tuple{"07133319", 0, 8.49L}})
        if (const auto item = ApproximateTaxes::ForItem(QString::fromLatin1(ncm), origem, liquido))
            vTotTrib += Cents(item->Total);
    EXPECT_EQ(Cents(soma->Total), vTotTrib);
    // 4.98 + 2.51 + 6.66 + 2.50 + 0.15 = 16.80, that is 1680 cents.
    EXPECT_EQ(vTotTrib, 498 + 251 + 666 + 250 + 15);

    const QString texto = TextoDoDanfe(venda);
    // Amounts print with a decimal comma, 7,49 being 4.98 + 2.51, and the source line joins the
    // table's source and version.
    for (const QString& esperado : {QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012)"),
                                    QStringLiteral("Trib. aprox. R$: 7,49 Federal, 9,16 Estadual, 0,15 Municipal"),
                                    QStringLiteral("Fonte: IBPT 25.1.A")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
}

TEST_F(TributosAproximados, WithoutATableOrARowForItsItemsTheDanfeHasNoSuchLine) {
    const int venda = GravarVenda({{"09012100", 0, 1, 10, 0, 0}});
    // A DANFE without the line shows none of the three marks: the law's number, the amounts' label
    // and the source.
    const auto semLinha = [](const QString& texto) {
        return !texto.contains(QStringLiteral("12.741")) && !texto.contains(QStringLiteral("Trib. aprox.")) &&
               !texto.contains(QStringLiteral("Fonte:"));
    };
    const QString semTabela = TextoDoDanfe(venda);
    // The item's name proves the text was read at all, so the absence checks below mean something.
    EXPECT_TRUE(semTabela.contains(QStringLiteral("ITEM 1"))) << semTabela.toStdString();
    EXPECT_TRUE(semLinha(semTabela)) << semTabela.toStdString();

    // A table whose rows are all for other NCMs.
    Importar(Fixture("tabela-latin1.csv"));
    // The Latin-1 file also has 09012100; deleting it leaves only the rice row, an NCM the sale
    // lacks.
    m_banco.Sql(QStringLiteral("DELETE FROM QUOR_TRIBUTOS_APROXIMADOS WHERE CODIGO = '09012100'"));
    const QString semLinhaDoItem = TextoDoDanfe(venda);
    EXPECT_TRUE(semLinha(semLinhaDoItem)) << semLinhaDoItem.toStdString();

    // And the check itself sees the line once the item's NCM is there.
    Importar(Fixture("tabela-latin1.csv"));
    // A fresh import restores the coffee row and semLinha now fails, so it does tell the two kinds
    // of DANFE apart.
    EXPECT_FALSE(semLinha(TextoDoDanfe(venda)));
}

}  // namespace
