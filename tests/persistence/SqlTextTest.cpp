// Statement texts of the mapper and the schema for every kind, built without a connection.

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/DbPrint.h"

#include "model/NfeCabecalhoVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeDuplicataVO.h"
#include "model/ProdutoVO.h"
#include "model/TributOperacaoFiscalVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Dialect.h"
#include "persistence/FilterBuilder.h"
#include "persistence/QuorORM.h"
#include "persistence/Schema.h"
#include "util/QuorError.h"

namespace {

// The eight kinds in the order that both the dialect table and the connection module are expected
// to offer them (compared at 523 and 524). The loops that must hold for every kind walk this list.
const QStringList kBancos = {"Oracle", "MSSQL", "Firebird", "Interbase", "MySQL", "DB2", "Postgres", "SQLite"};

// Builds a TDateTime from a UTC QDateTime through DateTimeFromQDateTime. The time parts default to
// zero, so Data(2017, 3, 5) is midnight of that day.
TDateTime Data(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0) {
    return DateTimeFromQDateTime(QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo), Qt::UTC));
}

// ---- object form of Consultar ----------------------------------------------------

struct TCasoConsulta {
    // Kind name, matched exactly as written in kBancos.
    const char* banco;
    // Filter text as the client writes it: a bracketed column, * and | substitutes, and single or
    // double quoted values.
    const char* filtro;
    // Page offset as text. "-1" asks for the whole result, and "0" and "50" are the first and
    // second pages of 50 rows.
    const char* pagina;
    const char* esperado;
    // The bound values as ValoresTexto prints them, comma separated, with texts in single quotes
    // and numbers bare.
    const char* valores;
};

class ConsultarTexto : public ::testing::TestWithParam<TCasoConsulta> {};

// Runs the object form of SqlConsultar for the product class, then checks the SQL text and the
// bound values separately. Every literal of the filter must leave the text as a "?" and reappear
// among the values.
TEST_P(ConsultarTexto, MontaOComandoDoDialeto) {
    const TCasoConsulta& c = GetParam();
    const TQuorORM::TComando comando =
        TQuorORM::SqlConsultar(c.banco, TProdutoVO::StaticClassInfo(), QString::fromUtf8(c.filtro), c.pagina);
    EXPECT_EQ(comando.Sql, QString::fromUtf8(c.esperado));
    EXPECT_EQ(ValoresTexto(comando.Valores), QString::fromUtf8(c.valores));
}

// Only MySQL, Postgres and SQLite append "limit 50 offset n", and only Firebird prefixes "first 50
// skip n". A bracketed column gets a case-insensitive wrapper only on Firebird and Postgres and
// stays bare elsewhere. Each * inside a value becomes %, so '*ARROZ*' is bound as '%ARROZ%'.
const TCasoConsulta kConsultas[] = {
    // The bracket filter of the client, first page.
    {"MySQL", "[NOME] LIKE '*ARROZ*'", "0", "SELECT * FROM PRODUTO WHERE NOME LIKE ? limit 50 offset 0", "'%ARROZ%'"},
    {"Postgres", "[NOME] LIKE '*ARROZ*'", "0",
     "SELECT * FROM PRODUTO WHERE CAST(NOME as VARCHAR) ILIKE ? limit 50 offset 0", "'%ARROZ%'"},
    {"Firebird", "[NOME] LIKE '*ARROZ*'", "0",
     "SELECT first 50 skip 0 * FROM PRODUTO WHERE CAST(NOME as VARCHAR(1000) CHARACTER SET UTF8) COLLATE "
     "UNICODE_CI_AI LIKE ?",
     "'%ARROZ%'"},
    {"MSSQL", "[NOME] LIKE '*ARROZ*'", "0", "SELECT * FROM PRODUTO WHERE NOME LIKE ?", "'%ARROZ%'"},
    {"Oracle", "[NOME] LIKE '*ARROZ*'", "0", "SELECT * FROM PRODUTO WHERE NOME LIKE ?", "'%ARROZ%'"},
    {"Interbase", "[NOME] LIKE '*ARROZ*'", "0", "SELECT * FROM PRODUTO WHERE NOME LIKE ?", "'%ARROZ%'"},
    {"DB2", "[NOME] LIKE '*ARROZ*'", "0", "SELECT * FROM PRODUTO WHERE NOME LIKE ?", "'%ARROZ%'"},
    {"SQLite", "[NOME] LIKE '*ARROZ*'", "0", "SELECT * FROM PRODUTO WHERE NOME LIKE ? limit 50 offset 0", "'%ARROZ%'"},
    // ID = 7, whole result.
    {"MySQL", "ID = 7", "-1", "SELECT * FROM PRODUTO WHERE ID = ?", "7"},
    {"Postgres", "ID = 7", "-1", "SELECT * FROM PRODUTO WHERE ID = ?", "7"},
    {"Firebird", "ID = 7", "-1", "SELECT * FROM PRODUTO WHERE ID = ?", "7"},
    {"MSSQL", "ID = 7", "-1", "SELECT * FROM PRODUTO WHERE ID = ?", "7"},
    {"Oracle", "ID = 7", "-1", "SELECT * FROM PRODUTO WHERE ID = ?", "7"},
    {"Interbase", "ID = 7", "-1", "SELECT * FROM PRODUTO WHERE ID = ?", "7"},
    {"DB2", "ID = 7", "-1", "SELECT * FROM PRODUTO WHERE ID = ?", "7"},
    {"SQLite", "ID = 7", "-1", "SELECT * FROM PRODUTO WHERE ID = ?", "7"},
    // No filter, whole result.
    {"MySQL", "", "-1", "SELECT * FROM PRODUTO", ""},
    {"Postgres", "", "-1", "SELECT * FROM PRODUTO", ""},
    {"Firebird", "", "-1", "SELECT * FROM PRODUTO", ""},
    {"MSSQL", "", "-1", "SELECT * FROM PRODUTO", ""},
    {"Oracle", "", "-1", "SELECT * FROM PRODUTO", ""},
    {"Interbase", "", "-1", "SELECT * FROM PRODUTO", ""},
    {"DB2", "", "-1", "SELECT * FROM PRODUTO", ""},
    {"SQLite", "", "-1", "SELECT * FROM PRODUTO", ""},
    // Second page.
    {"MySQL", "", "50", "SELECT * FROM PRODUTO limit 50 offset 50", ""},
    {"Postgres", "", "50", "SELECT * FROM PRODUTO limit 50 offset 50", ""},
    {"SQLite", "", "50", "SELECT * FROM PRODUTO limit 50 offset 50", ""},
    {"Firebird", "", "50", "SELECT first 50 skip 50 * FROM PRODUTO", ""},
    // Kinds that do not page ignore the page.
    {"MSSQL", "", "50", "SELECT * FROM PRODUTO", ""},
    {"Oracle", "", "50", "SELECT * FROM PRODUTO", ""},
    {"Interbase", "", "50", "SELECT * FROM PRODUTO", ""},
    {"DB2", "", "50", "SELECT * FROM PRODUTO", ""},
    // LIKE is ILIKE on Postgres; a quoted text is a value, in single or double quotes.
    {"Postgres", "NOME LIKE 'LIKE' AND GTIN = \"1\"", "-1", "SELECT * FROM PRODUTO WHERE NOME ILIKE ? AND GTIN = ?",
     "'LIKE', '1'"},
    {"MySQL", "NOME LIKE 'LIKE'", "-1", "SELECT * FROM PRODUTO WHERE NOME LIKE ?", "'LIKE'"},
    // Brackets inside a value are the value's own.
    {"MySQL", "NOME = '[A]'", "-1", "SELECT * FROM PRODUTO WHERE NOME = ?", "'[A]'"},
    {"MSSQL", "[NOME] = 'B[1]'", "-1", "SELECT * FROM PRODUTO WHERE NOME = ?", "'B[1]'"},
    // The substitute characters of the client.
    {"MySQL", "NOME LIKE 'A|B*'", "-1", "SELECT * FROM PRODUTO WHERE NOME LIKE ?", "'A/B%'"},
    {"MySQL", "NOME = \\\"X\\\"", "-1", "SELECT * FROM PRODUTO WHERE NOME = ?", "'X'"},
    {"Postgres", "NOME = \\\"X\\\"", "-1", "SELECT * FROM PRODUTO WHERE NOME = ?", "'X'"},
};

// Runs one MontaOComandoDoDialeto test for each row of kConsultas, under the prefix Dialetos.
INSTANTIATE_TEST_SUITE_P(Dialetos, ConsultarTexto, ::testing::ValuesIn(kConsultas));

// A page read in an order: the column, then the id, before the page's limit.
TEST(ConsultarTexto, PaginaEmOrdemDeUmaColunaEDoId) {
    // PropertyOf turns a member pointer into the TProperty that SqlConsultar takes as its order
    // column.
    const TProperty& nome = Filter::Build::PropertyOf(&TProdutoVO::Nome);
    const std::pair<const char*, const char*> casos[] = {
        {"SQLite", "SELECT * FROM PRODUTO ORDER BY NOME, ID limit 50 offset 100"},
        {"Postgres", "SELECT * FROM PRODUTO ORDER BY NOME, ID limit 50 offset 100"},
        {"Firebird", "SELECT first 50 skip 100 * FROM PRODUTO ORDER BY NOME, ID"},
    };
    // Page "100" gives offset 100 with the fixed size 50. The id follows the chosen column, so
    // rows with equal names keep one order from page to page.
    for (const auto& [banco, esperado] : casos)
        EXPECT_EQ(TQuorORM::SqlConsultar(banco, TProdutoVO::StaticClassInfo(), Filter::Build::all(), "100", &nome).Sql,
                  QString::fromUtf8(esperado));
    // A column of another class is no order of this one.
    EXPECT_THROW(TQuorORM::SqlConsultar("SQLite", TProdutoVO::StaticClassInfo(), Filter::Build::all(), "0",
                                        &Filter::Build::PropertyOf(&TNfeDetalheVO::ValorBrutoProduto)),
                 EQuorError);
}

// Words, a text with a second statement after a semicolon, an empty text and a decimal must all
// throw. This holds even on MSSQL, Oracle, Interbase and DB2, which drop the page, so the check
// does not depend on whether the kind pages.
TEST(ConsultarTexto, PaginaQueNaoEhNumeroFalhaEmTodoBanco) {
    for (const QString& banco : kBancos) {
        for (const char* pagina : {"um", "0; DROP TABLE PRODUTO", "", "1.5"}) {
            EXPECT_THROW(TQuorORM::SqlConsultar(banco, TProdutoVO::StaticClassInfo(), QString(), pagina), EQuorError)
                << banco.toStdString() << " " << pagina;
        }
    }
}

// TratarFiltro works on the raw text before any parsing.
TEST(TratarFiltro, TrocaOsCaracteresSubstitutos) {
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"A|B*", "A/B%"}, {"*|*", "%/%"}, {"X = \\\"Y\\\"", "X = \"Y\""}, {"\\'", "\\'"}, {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TQuorORM::TratarFiltro(c.entrada), QString::fromUtf8(c.saida)) << c.entrada;
}

// ---- query form of Consultar -------------------------------------------------------------

TEST(ConsultarTexto, FormaDeConsultaAcrescentaOFiltroEntreParenteses) {
    const struct {
        const char* banco;
        const char* filtro;
        const char* esperado;
        const char* valores;
    } casos[] = {
        {"MySQL", "NOME LIKE '*A*'", "SELECT * FROM PRODUTO WHERE ID > 0 and (NOME LIKE ?)", "'%A%'"},
        {"Postgres", "NOME LIKE \"*A*\"", "SELECT * FROM PRODUTO WHERE ID > 0 and (NOME ILIKE ?)", "'%A%'"},
        {"Firebird", "[NOME] = 1",
         "SELECT * FROM PRODUTO WHERE ID > 0 and (CAST(NOME as VARCHAR(1000) CHARACTER SET UTF8) COLLATE "
         "UNICODE_CI_AI = ?)",
         "'1'"},
        {"SQLite", "NOME = 'A' OR ID = 2", "SELECT * FROM PRODUTO WHERE ID > 0 and (NOME = ? OR ID = ?)", "'A', 2"},
        {"MSSQL", "", "SELECT * FROM PRODUTO WHERE ID > 0", ""},
    };
    // The query form appends the parsed filter to a given statement as " and (...)". The
    // parentheses keep an OR inside the filter within the condition: "ID > 0 and (NOME = ? OR ID =
    // ?)" rather than letting ID = 2 alone match. An empty filter leaves the statement unchanged.
    for (const auto& c : casos) {
        const TQuorORM::TComando comando =
            TQuorORM::SqlConsultar(c.banco, QStringLiteral("SELECT * FROM PRODUTO WHERE ID > 0"), c.filtro);
        EXPECT_EQ(comando.Sql, QString::fromUtf8(c.esperado)) << c.banco;
        EXPECT_EQ(ValoresTexto(comando.Valores), QString::fromUtf8(c.valores)) << c.banco;
    }
}

TEST(ConsultarTexto, EscalaresAnalisamOFiltroDaTabela) {
    // The scalar helpers take a table name and parse its filter like the object form, so the
    // Postgres bracket wrapper, ILIKE and the * to % swap all apply here.
    const TQuorORM::TComando maximo = TQuorORM::SqlSelectMax("Postgres", "PRODUTO", "[NOME] LIKE '*A*'");
    EXPECT_EQ(maximo.Sql, "SELECT MAX(ID) AS MAXIMO FROM PRODUTO WHERE CAST(NOME as VARCHAR) ILIKE ?");
    EXPECT_EQ(ValoresTexto(maximo.Valores), "'%A%'");
    EXPECT_EQ(TQuorORM::SqlSelectMin("MySQL", "PRODUTO", "").Sql, "SELECT MIN(ID) AS MINIMO FROM PRODUTO");
    // SqlSelectCount takes no filter and returns a plain string, not a TComando.
    EXPECT_EQ(TQuorORM::SqlSelectCount("PRODUTO"), "SELECT COUNT(*) AS TOTAL FROM PRODUTO");
    // Columns of another table, and tables that no class maps, are refused.
    EXPECT_THROW(TQuorORM::SqlSelectMax("MySQL", "PRODUTO", "NUMERO_ITEM = 1"), EQuorError);
    EXPECT_THROW(TQuorORM::SqlSelectMax("MySQL", "PRODUTO; DROP TABLE PRODUTO", ""), EQuorError);
}

// ---- writes ---------------------------------------------------------------------------------

std::unique_ptr<TNfeDuplicataVO> Duplicata() {
    // Id 0 keeps ID out of the insert, and the quote and backslash in Numero test binding.
    // Persiste is transient, so none of the expected column lists below include it.
    auto d = std::make_unique<TNfeDuplicataVO>();
    d->Id = 0;
    d->IdNfeCabecalho = 3;
    d->Numero = QStringLiteral("001'\\");
    d->DataVencimento = Data(2017, 3, 5, 14, 30);
    d->Valor = 2.5L;
    d->Persiste = QStringLiteral("S");
    return d;
}

struct TCasoNovoId {
    const char* banco;
    // Expected INSERT text for the kind.
    const char* sql;
    // A second statement to read the new id. It is empty wherever the INSERT itself returns the
    // id.
    const char* sqlNovoId;
};

class InserirTexto : public ::testing::TestWithParam<TCasoNovoId> {};

// Only MySQL needs a second statement, and only Oracle returns the id through an output parameter
// ("RETURNING ID INTO ?"). The four values follow the column order of COLUNAS. The real is bound
// as FormatarReal text, and the date as a QDateTime on Firebird and Interbase but as millisecond
// text on the other kinds.
TEST_P(InserirTexto, ObtemONovoIdSemCorrida) {
    const TCasoNovoId& c = GetParam();
    const TQuorORM::TComando comando = TQuorORM::SqlInserir(c.banco, *Duplicata());
    EXPECT_EQ(comando.Sql, QString::fromUtf8(c.sql));
    EXPECT_EQ(comando.SqlNovoId, QString::fromUtf8(c.sqlNovoId));
    EXPECT_EQ(comando.IdEmParametroDeSaida, QString::fromUtf8(c.banco) == "Oracle");
    // The values are bound, never spliced: quotes and backslashes travel unchanged.
    ASSERT_EQ(comando.Valores.size(), 4);
    EXPECT_EQ(comando.Valores[0], QVariant(3));
    EXPECT_EQ(comando.Valores[1].toString(), QStringLiteral("001'\\"));
    EXPECT_EQ(comando.Valores[3].toString(), QStringLiteral("2.500000"));
    if (QString::fromUtf8(c.banco) == "Firebird" || QString::fromUtf8(c.banco) == "Interbase")
        EXPECT_EQ(comando.Valores[2].toDateTime(), QDateTime(QDate(2017, 3, 5), QTime(14, 30)));
    else
        EXPECT_EQ(comando.Valores[2].toString(), QStringLiteral("2017-03-05 14:30:00.000"));
}

// The shared column list and placeholders keep the eight rows comparable. The macros are undefined
// right after the table so they cannot reach the rest of the file.
#define COLUNAS " (ID_NFE_CABECALHO, NUMERO, DATA_VENCIMENTO, VALOR)"
#define VALORES " VALUES (?, ?, ?, ?)"
// MSSQL places OUTPUT INSERTED.ID between the column list and VALUES, and DB2 wraps the whole
// insert in SELECT ID FROM FINAL TABLE (...).
const TCasoNovoId kNovosIds[] = {
    {"MySQL", "INSERT INTO NFE_DUPLICATA" COLUNAS VALORES, "select LAST_INSERT_ID() as id"},
    {"Postgres", "INSERT INTO NFE_DUPLICATA" COLUNAS VALORES " RETURNING ID", ""},
    {"Firebird", "INSERT INTO NFE_DUPLICATA" COLUNAS VALORES " RETURNING ID", ""},
    {"Interbase", "INSERT INTO NFE_DUPLICATA" COLUNAS VALORES " RETURNING ID", ""},
    {"SQLite", "INSERT INTO NFE_DUPLICATA" COLUNAS VALORES " RETURNING ID", ""},
    {"MSSQL", "INSERT INTO NFE_DUPLICATA" COLUNAS " OUTPUT INSERTED.ID" VALORES, ""},
    {"Oracle", "INSERT INTO NFE_DUPLICATA" COLUNAS VALORES " RETURNING ID INTO ?", ""},
    {"DB2", "SELECT ID FROM FINAL TABLE (INSERT INTO NFE_DUPLICATA" COLUNAS VALORES ")", ""},
};
#undef COLUNAS
#undef VALORES

INSTANTIATE_TEST_SUITE_P(Dialetos, InserirTexto, ::testing::ValuesIn(kNovosIds));

// Column -> bound value of a statement (INSERT column list or UPDATE SET list).
std::map<QString, QVariant> Colunas(const TQuorORM::TComando& comando) {
    std::map<QString, QVariant> mapa;
    QStringList nomes;
    if (comando.Sql.startsWith(QLatin1String("INSERT"))) {
        // The first parenthesis pair is the column list. Postgres appends " RETURNING ID" after
        // VALUES, which does not disturb this.
        const qsizetype abre = comando.Sql.indexOf('(');
        const qsizetype fecha = comando.Sql.indexOf(')');
        if (abre >= 0 && fecha > abre)
            nomes = comando.Sql.mid(abre + 1, fecha - abre - 1).split(QStringLiteral(", "));
    } else {
        // For an UPDATE, each "COL = ?" of the SET list gives its first word. The WHERE column
        // comes last because the id is bound after every SET value. For example, "UPDATE
        // NFE_DUPLICATA SET VALOR = ? WHERE ID = ?" gives VALOR to value 0 and ID to value 1.
        const qsizetype set = comando.Sql.indexOf(QLatin1String(" SET "));
        const qsizetype where = comando.Sql.indexOf(QLatin1String(" WHERE "));
        for (const QString& atribuicao : comando.Sql.mid(set + 5, where - set - 5).split(QStringLiteral(", ")))
            nomes << atribuicao.section(QLatin1Char(' '), 0, 0);
        nomes << comando.Sql.mid(where + 7).section(QLatin1Char(' '), 0, 0);
    }
    for (qsizetype i = 0; i < nomes.size() && i < comando.Valores.size(); ++i)
        mapa[nomes[i]] = comando.Valores[i];
    return mapa;
}

// Ausente means the column is not in the statement, Nulo means it is present and bound to null,
// and Valor means it is present with a non-null value.
enum class TEsperado { Ausente, Nulo, Valor };

struct TCasoColuna {
    const char* descricao;
    // Changes one field of the clone. Every other field stays equal to the old object.
    void (*preparar)(TNfeDetalheVO&);
    const char* coluna;
    // Expectations for the insert, for the full update, and for the update compared with the old
    // object.
    TEsperado inserir, alterar, alterarMudou;
    const char* valor;  // text form of the bound value when present and not null
};

// Read row by row: an ID_ column at 0 and an empty text are left out of the insert and the full
// update, but sent as null when they changed against the old object. An integer 0 is always a
// value. A real 0 is a value on insert but null on update. The transient Persiste never appears.
const TCasoColuna kColunas[] = {
    {"ID_ 0", [](TNfeDetalheVO& d) { d.IdProduto = 0; }, "ID_PRODUTO", TEsperado::Ausente, TEsperado::Ausente,
     TEsperado::Nulo, ""},
    {"ID_ 5", [](TNfeDetalheVO& d) { d.IdProduto = 5; }, "ID_PRODUTO", TEsperado::Valor, TEsperado::Valor,
     TEsperado::Valor, "5"},
    {"inteiro 0", [](TNfeDetalheVO& d) { d.NumeroItem = 0; }, "NUMERO_ITEM", TEsperado::Valor, TEsperado::Valor,
     TEsperado::Valor, "0"},
    {"texto vazio", [](TNfeDetalheVO& d) { d.Gtin.clear(); }, "GTIN", TEsperado::Ausente, TEsperado::Ausente,
     TEsperado::Nulo, ""},
    {"texto", [](TNfeDetalheVO& d) { d.Gtin = QStringLiteral("O'Brien \\n"); }, "GTIN", TEsperado::Valor,
     TEsperado::Valor, TEsperado::Valor, "O'Brien \\n"},
    {"real 0", [](TNfeDetalheVO& d) { d.ValorTotal = 0; }, "VALOR_TOTAL", TEsperado::Valor, TEsperado::Nulo,
     TEsperado::Nulo, "0.000000"},
    {"real", [](TNfeDetalheVO& d) { d.ValorTotal = 1.005L; }, "VALOR_TOTAL", TEsperado::Valor, TEsperado::Valor,
     TEsperado::Valor, "1.005000"},
    {"real grande", [](TNfeDetalheVO& d) { d.ValorTotal = 1234567.125L; }, "VALOR_TOTAL", TEsperado::Valor,
     TEsperado::Valor, TEsperado::Valor, "1234567.125000"},
    {"real negativo", [](TNfeDetalheVO& d) { d.ValorTotal = -0.5L; }, "VALOR_TOTAL", TEsperado::Valor, TEsperado::Valor,
     TEsperado::Valor, "-0.500000"},
    {"transiente", [](TNfeDetalheVO& d) { d.Persiste = QStringLiteral("S"); }, "PERSISTE", TEsperado::Ausente,
     TEsperado::Ausente, TEsperado::Ausente, ""},
};

class ColunasQueParticipam : public ::testing::TestWithParam<TCasoColuna> {};

// The old object holds 77 or "antigo" in each column, so every prepared change differs from it.
// Persiste also differs ("N" against "S"), yet must still stay out.
TEST_P(ColunasQueParticipam, SeguemATabelaDeParticipacao) {
    const TCasoColuna& c = GetParam();
    TNfeDetalheVO antigo;
    antigo.Id = 9;
    antigo.IdProduto = 77;
    antigo.NumeroItem = 77;
    antigo.Gtin = QStringLiteral("antigo");
    antigo.ValorTotal = 77;
    antigo.Persiste = QStringLiteral("N");
    // Cloning before preparar makes the case's column the only mapped difference.
    std::unique_ptr<TNfeDetalheVO> novo = CloneAs(antigo);
    c.preparar(*novo);

    const auto verificar = [&](const TQuorORM::TComando& comando, TEsperado esperado, const char* forma) {
        const auto mapa = Colunas(comando);
        const auto achado = mapa.find(QString::fromUtf8(c.coluna));
        switch (esperado) {
        case TEsperado::Ausente:
            EXPECT_EQ(achado, mapa.end()) << forma << ": " << comando.Sql.toStdString();
            break;
        case TEsperado::Nulo:
            // A failing ASSERT here returns only from the lambda, so the remaining forms of the
            // same case still run.
            ASSERT_NE(achado, mapa.end()) << forma;
            EXPECT_TRUE(achado->second.isNull()) << forma;
            break;
        case TEsperado::Valor:
            ASSERT_NE(achado, mapa.end()) << forma;
            EXPECT_FALSE(achado->second.isNull()) << forma;
            EXPECT_EQ(achado->second.toString(), QString::fromUtf8(c.valor)) << forma;
            break;
        }
    };
    verificar(TQuorORM::SqlInserir("Postgres", *novo), c.inserir, "Inserir");
    verificar(TQuorORM::SqlAlterar("Postgres", *novo), c.alterar, "Alterar");
    // With an old object, SqlAlterar returns an empty optional when no compared column differs.
    const std::optional<TQuorORM::TComando> mudou = TQuorORM::SqlAlterar("Postgres", *novo, antigo);
    // For the transient case the only difference is Persiste, so either no statement at all or one
    // without the column is accepted.
    if (c.alterarMudou == TEsperado::Ausente)
        EXPECT_TRUE(!mudou || Colunas(*mudou).count(QString::fromUtf8(c.coluna)) == 0);
    else
        verificar(mudou.value(), c.alterarMudou, "Alterar com antigo");
}

// Names are generated as "caso0", "caso1", and so on, because the descriptions contain spaces,
// which gtest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Propriedades, ColunasQueParticipam, ::testing::ValuesIn(kColunas),
                         [](const ::testing::TestParamInfo<TCasoColuna>& info) {
                             return "caso" + std::to_string(info.index);
                         });

TEST(ColunasQueParticipam, DataHora) {
    const struct {
        TDateTime valor;
        TEsperado inserir, alterar;
        const char* texto;
    } casos[] = {
        {0, TEsperado::Nulo, TEsperado::Nulo, ""},
        {-1.25, TEsperado::Nulo, TEsperado::Valor, "1899-12-29 06:00:00.000"},
        {Data(2017, 3, 5, 14, 30), TEsperado::Valor, TEsperado::Valor, "2017-03-05 14:30:00.000"},
        {Data(2017, 3, 5) + 0.999999999, TEsperado::Valor, TEsperado::Valor, "2017-03-06 00:00:00.000"},
    };
    for (const auto& c : casos) {
        TNfeDuplicataVO d;
        d.Id = 4;
        d.DataVencimento = c.valor;
        for (const auto& [comando, esperado] : {std::pair{TQuorORM::SqlInserir("SQLite", d), c.inserir},
                                                std::pair{TQuorORM::SqlAlterar("SQLite", d), c.alterar}}) {
            const auto mapa = Colunas(comando);
            // DATA_VENCIMENTO is in both statements for every case, even when bound to null.
            ASSERT_EQ(mapa.count("DATA_VENCIMENTO"), 1u) << comando.Sql.toStdString();
            EXPECT_EQ(mapa.at("DATA_VENCIMENTO").isNull(), esperado == TEsperado::Nulo) << c.valor;
            if (esperado == TEsperado::Valor) {
                EXPECT_EQ(mapa.at("DATA_VENCIMENTO").toString(), QString::fromUtf8(c.texto));
            }
        }
    }
}

// With Id 0 and IdNfeCabecalho 0, both ID and ID_NFE_CABECALHO are left out, while DATA_VENCIMENTO
// and VALOR stay because of their own rules. With Id 12, ID leads the list and is bound first.
TEST(ColunasQueParticipam, IdSoEntraNoInsertQuandoNaoEhZero) {
    TNfeDuplicataVO d;
    d.Numero = QStringLiteral("1");
    EXPECT_EQ(TQuorORM::SqlInserir("MySQL", d).Sql,
              "INSERT INTO NFE_DUPLICATA (NUMERO, DATA_VENCIMENTO, VALOR) VALUES (?, ?, ?)");
    d.Id = 12;
    const TQuorORM::TComando comando = TQuorORM::SqlInserir("MySQL", d);
    EXPECT_EQ(comando.Sql, "INSERT INTO NFE_DUPLICATA (ID, NUMERO, DATA_VENCIMENTO, VALOR) VALUES (?, ?, ?, ?)");
    EXPECT_EQ(comando.Valores.value(0), QVariant(12));
    EXPECT_EQ(comando.SqlNovoId, "");  // MySQL: the given id is the answer, LAST_INSERT_ID() would not know it
}

TEST(AlterarTexto, AtualizaPeloIdVinculado) {
    TNfeDuplicataVO d;
    d.Id = 7;
    d.Numero = QStringLiteral("A");
    d.Valor = 3;
    // ID_NFE_CABECALHO is 0, so it is not set. The date at 0 is bound as null (Valores[1]), and
    // the id 7 is bound last for the WHERE.
    const TQuorORM::TComando comando = TQuorORM::SqlAlterar("Firebird", d);
    EXPECT_EQ(comando.Sql, "UPDATE NFE_DUPLICATA SET NUMERO = ?, DATA_VENCIMENTO = ?, VALOR = ? WHERE ID = ?");
    ASSERT_EQ(comando.Valores.size(), 4);
    EXPECT_TRUE(comando.Valores[1].isNull());
    EXPECT_EQ(comando.Valores[3], QVariant(7));

    // Nothing to set: the statement is still built, and the database refuses it.
    TNfeDuplicataVO vazio;
    vazio.Id = 7;
    vazio.Valor = 0;
    EXPECT_EQ(TQuorORM::SqlAlterar("MySQL", vazio).Sql,
              "UPDATE NFE_DUPLICATA SET DATA_VENCIMENTO = ?, VALOR = ? WHERE ID = ?");
}

TEST(AlterarTexto, ComAntigoIgualNaoEnviaNada) {
    std::unique_ptr<TNfeDuplicataVO> d = Duplicata();
    d->Id = 7;
    // An unchanged clone gives no statement at all.
    EXPECT_FALSE(TQuorORM::SqlAlterar("MySQL", *d, *CloneAs(*d)).has_value());
    std::unique_ptr<TNfeDuplicataVO> novo = CloneAs(*d);
    novo->Valor = 9;
    // Only VALOR changed, so it is the only SET column, bound as "9.000000" and followed by the id
    // 7.
    const std::optional<TQuorORM::TComando> comando = TQuorORM::SqlAlterar("MySQL", *novo, *d);
    ASSERT_TRUE(comando.has_value());
    EXPECT_EQ(comando->Sql, "UPDATE NFE_DUPLICATA SET VALOR = ? WHERE ID = ?");
    EXPECT_EQ(comando->Valores, (QVariantList{QStringLiteral("9.000000"), 7}));
}

TEST(AlterarTexto, ColunaQueOAntigoNaoMapeiaNaoEhComparada) {
    TNfeDuplicataVO novo;
    novo.Id = 1;
    novo.Numero = QStringLiteral("X");
    novo.Valor = 4;
    // A column that the old object's class does not map counts as unchanged. With all three
    // columns unmapped, no statement is returned.
    TProdutoVO antigo;  // maps none of NUMERO, DATA_VENCIMENTO and VALOR
    EXPECT_FALSE(TQuorORM::SqlAlterar("MySQL", novo, antigo).has_value());
}

// The delete text is the same for every kind, with only the id bound.
TEST(ExcluirTexto, ApagaPeloId) {
    TNfeCabecalhoVO cabecalho;
    cabecalho.Id = 7;
    for (const QString& banco : kBancos) {
        const TQuorORM::TComando comando = TQuorORM::SqlExcluir(banco, cabecalho);
        EXPECT_EQ(comando.Sql, "DELETE FROM NFE_CABECALHO WHERE ID = ?");
        EXPECT_EQ(comando.Valores, QVariantList{7});
    }
}

// -0 prints without a sign, 1.005 keeps its digits as 1.005000, -12.3456789 rounds at the sixth
// decimal to -12.345679, and 1e12 prints in full with no exponent.
TEST(FormatarReal, SeisDecimaisComPonto) {
    const struct {
        long double valor;
        const char* texto;
    } casos[] = {{2.5L, "2.500000"},
                 {0, "0.000000"},
                 {-0.0L, "0.000000"},
                 {1.005L, "1.005000"},
                 {0.1L, "0.100000"},
                 {-12.3456789L, "-12.345679"},
                 {1e12L, "1000000000000.000000"}};
    for (const auto& c : casos)
        EXPECT_EQ(TQuorORM::FormatarReal(c.valor), QString::fromLatin1(c.texto));
}

// ValorColuna gives the mapped property's value as text. Column names match case-sensitively, so
// "id" finds nothing. An unknown column and a real column both give "0".
TEST(ValorColuna, DaOValorDaPropriedadeMapeada) {
    TNfeDetalheVO d;
    d.Id = 7;
    d.IdProduto = 3;
    d.Gtin = QStringLiteral("789");
    d.ValorTotal = 5;
    EXPECT_EQ(TQuorORM::ValorColuna(d, "ID"), "7");
    EXPECT_EQ(TQuorORM::ValorColuna(d, "ID_PRODUTO"), "3");
    EXPECT_EQ(TQuorORM::ValorColuna(d, "GTIN"), "789");
    EXPECT_EQ(TQuorORM::ValorColuna(d, "VALOR_TOTAL"), "0");  // reals change nothing
    EXPECT_EQ(TQuorORM::ValorColuna(d, "NAO_EXISTE"), "0");
    EXPECT_EQ(TQuorORM::ValorColuna(d, "id"), "0");
}

}  // namespace

// ---- schema ----------------------------------------------------------------------------------

namespace {

// Types come from the mapping: the id is an identity key in each kind's own syntax, texts are
// VARCHAR(500), dates are TIMESTAMP (DATETIME(3) on MySQL), and reals are 18,6 decimals. MSSQL has
// no CREATE TABLE form and throws.
TEST(EsquemaTexto, TabelaDerivadaDoMapeamento) {
    const struct {
        const char* banco;
        const char* esperado;
    } casos[] = {
        {"SQLite", "CREATE TABLE NFE_DUPLICATA (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_NFE_CABECALHO INTEGER, "
                   "NUMERO VARCHAR(500), DATA_VENCIMENTO TIMESTAMP, VALOR NUMERIC(18,6))"},
        {"MySQL",
         "CREATE TABLE NFE_DUPLICATA (ID INTEGER NOT NULL AUTO_INCREMENT PRIMARY KEY, ID_NFE_CABECALHO INTEGER, "
         "NUMERO VARCHAR(500), DATA_VENCIMENTO DATETIME(3), VALOR DECIMAL(18,6)) ENGINE=InnoDB DEFAULT "
         "CHARSET=utf8mb4"},
        {"Postgres",
         "CREATE TABLE NFE_DUPLICATA (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, ID_NFE_CABECALHO "
         "INTEGER, NUMERO VARCHAR(500), DATA_VENCIMENTO TIMESTAMP, VALOR NUMERIC(18,6))"},
        {"Firebird",
         "CREATE TABLE NFE_DUPLICATA (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, ID_NFE_CABECALHO "
         "INTEGER, NUMERO VARCHAR(500), DATA_VENCIMENTO TIMESTAMP, VALOR NUMERIC(18,6))"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TSchema::CreateTable(c.banco, TNfeDuplicataVO::StaticClassInfo()), c.esperado) << c.banco;
    EXPECT_THROW(TSchema::CreateTable("MSSQL", TNfeDuplicataVO::StaticClassInfo()), EQuorError);
}

// A column shown from another table (CFOP.DESCRICAO) and the transient PERSISTE must not become
// columns of the table.
TEST(EsquemaTexto, ColunasExibidasETransientesFicamDeFora) {
    const QString tabela = TSchema::CreateTable("Postgres", TTributOperacaoFiscalVO::StaticClassInfo());
    EXPECT_FALSE(tabela.contains("CFOP.DESCRICAO")) << tabela.toStdString();
    EXPECT_FALSE(TSchema::CreateTable("Postgres", TNfeDetalheVO::StaticClassInfo()).contains("PERSISTE"));
    EXPECT_TRUE(TSchema::CreateTable("Postgres", TNfeDetalheVO::StaticClassInfo())
                    .contains("INFORMACOES_ADICIONAIS VARCHAR(500)"));
}

// The case-insensitive filters compare in UTF8 without a domain of their own:
// the script holds one CREATE TABLE per mapped class, then the indexes of the
// columns by which the associations read and of those marked as looked up by
// value, and nothing else.
TEST(EsquemaTexto, UmaTabelaPorClasseEIndicesDasAssociacoes) {
    // Counts only the registered classes that map a table, and that count must equal the number of
    // CREATE TABLE statements.
    qsizetype tabelas = 0;
    for (const TVOClass* classe : TClassRegistry::All())
        tabelas += classe->Table ? 1 : 0;
    for (const char* banco : {"SQLite", "MySQL", "Postgres", "Firebird", "Interbase"}) {
        const QStringList script = TSchema::ScriptCriacao(banco, TClassRegistry::All());
        EXPECT_EQ(script.filter(QStringLiteral("CREATE TABLE ")).size(), tabelas) << banco;
        // Taking the entries after the first tabelas assumes every CREATE TABLE comes before any
        // index.
        const QStringList indices = script.mid(tabelas);
        // Each index must be named IX_ followed by 16 hexadecimal digits and cover exactly one
        // column of one table.
        EXPECT_EQ(
            indices.filter(QRegularExpression(QStringLiteral("^CREATE INDEX IX_[0-9A-F]{16} ON \\w+ \\(\\w+\\)$")))
                .size(),
            indices.size())
            << banco;
        // The ICMS record of an item, the items and the payments of a sale; the codes by which the till
        // reads a product; a key is never indexed twice.
        for (const char* indice : {"ON NFE_DETALHE_IMPOSTO_ICMS (ID_NFE_DETALHE)", "ON NFE_DETALHE (ID_NFE_CABECALHO)",
                                   "ON NFE_FORMA_PAGAMENTO (ID_NFE_CABECALHO)", "ON PRODUTO (GTIN)",
                                   "ON PRODUTO (CODIGO_INTERNO)", "ON PRODUTO (CODIGO_BALANCA)"})
            EXPECT_EQ(indices.filter(QString::fromLatin1(indice)).size(), 1) << banco << " " << indice;
        // The id is never indexed, since it is already the key.
        EXPECT_TRUE(indices.filter(QStringLiteral("(ID)")).isEmpty()) << banco;
    }
}

// ---- the dialect table ----------------------------------------------------------------

TEST(Dialeto, UmaLinhaPorTipoNaOrdemEmQueSaoOferecidos) {
    // TDialect::All must list the kinds in kBancos order. Find matches the kind exactly, so
    // "postgres" returns nullptr, and Of throws on an unknown kind.
    QStringList tipos;
    for (const TDialect::TRow& linha : TDialect::All())
        tipos << QString::fromLatin1(linha.Kind);
    EXPECT_EQ(tipos, kBancos);
    EXPECT_EQ(TFDataModuleConexao::Bancos(), kBancos);
    EXPECT_EQ(TDialect::Find("postgres"), nullptr);
    EXPECT_THROW(TDialect::Of("Access"), EQuorError);
}

// Statement fills a kind's NumberingLock template with the table, the id column and the number
// column. SQLite's form is an update that matches no row. CaseInsensitive wraps the column only on
// Firebird and Postgres.
TEST(Dialeto, BloqueioDaNumeracaoECaseInsensitivePorTipo) {
    const struct {
        const char* banco;
        const char* bloqueio;
        const char* semCaixa;
    } casos[] = {
        {"Oracle", "LOCK TABLE NFE_NUMERO IN EXCLUSIVE MODE", "NOME"},
        {"MSSQL", "SELECT ID FROM NFE_NUMERO WITH (UPDLOCK, HOLDLOCK)", "NOME"},
        {"Firebird", "SELECT ID FROM NFE_NUMERO WITH LOCK",
         "CAST(NOME as VARCHAR(1000) CHARACTER SET UTF8) COLLATE UNICODE_CI_AI"},
        {"Interbase", "SELECT ID FROM NFE_NUMERO WITH LOCK", "NOME"},
        {"MySQL", "SELECT ID FROM NFE_NUMERO FOR UPDATE", "NOME"},
        {"DB2", "LOCK TABLE NFE_NUMERO IN EXCLUSIVE MODE", "NOME"},
        {"Postgres", "LOCK TABLE NFE_NUMERO IN EXCLUSIVE MODE", "CAST(NOME as VARCHAR)"},
        {"SQLite", "UPDATE NFE_NUMERO SET NUMERO = NUMERO WHERE 1 = 0", "NOME"},
    };
    for (const auto& c : casos) {
        const TDialect::TRow& linha = TDialect::Of(c.banco);
        EXPECT_EQ(TDialect::TRow::Statement(linha.NumberingLock, "NFE_NUMERO", "ID", "NUMERO"), c.bloqueio) << c.banco;
        EXPECT_EQ(linha.CaseInsensitive("NOME"), c.semCaixa) << c.banco;
    }
}

}  // namespace
