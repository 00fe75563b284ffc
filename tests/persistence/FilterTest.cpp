// The filter language: what it accepts and the SQL and values it gives, what it
// refuses and the message that names the refused part; conditions built in code.

#include <gtest/gtest.h>

#include "support/DbPrint.h"

#include "model/NfceMovimentoVO.h"
#include "model/NfceOperadorVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "model/ProdutoVO.h"
#include "persistence/Filter.h"
#include "persistence/FilterBuilder.h"
#include "util/QuorError.h"

namespace {

// A rendered condition: the SQL with placeholders and the bound values joined as text by
// ValoresTexto.
struct TRender {
    QString sql;
    QString valores;
};

// Renders a condition in the dialect named by banco; SQLite is the default dialect for the tables
// below.
TRender Renderizar(const Filter::Condition& condicao, const char* banco = "SQLite") {
    TRender r;
    QVariantList valores;
    Filter::Render(condicao, Filter::DialectOf(QString::fromLatin1(banco)), r.sql, valores);
    r.valores = ValoresTexto(valores);
    return r;
}

// Parses a filter against the columns of TProdutoVO and renders it, so column names outside that
// class are refused.
TRender Produto(const char* filtro, const char* banco = "SQLite") {
    return Renderizar(
        Filter::Parse(QString::fromUtf8(filtro), Filter::ColumnSet::OfClass(TProdutoVO::StaticClassInfo())), banco);
}

// ---- accepted forms -----------------------------------------------------------------------

struct TAceito {
    const char* filtro;
    const char* sql;
    const char* valores;
};

// Accepted filters: "!=" becomes "<>", AND binds tighter than OR so a mixed AND group is
// parenthesised, '*' and '|' in LIKE patterns become '%' and '/', column-to-column comparisons
// bind nothing, comparisons of two constants fold to "1 = 1" or stay "1 = 0", and an empty or
// blank filter gives "1 = 1".
const TAceito kAceitos[] = {
    {"ID>0", "ID > ?", "0"},
    {"id = 7", "ID = ?", "7"},
    {"ID = -1", "ID = ?", "-1"},
    {"ID = '7'", "ID = ?", "7"},  // a quoted key is bound as the integer the column keeps
    {"ID <> 3 and ID != 4", "ID <> ? AND ID <> ?", "3, 4"},
    {"ID >= 1 AND ID <= 9 OR ID < 0", "(ID >= ? AND ID <= ?) OR ID < ?", "1, 9, 0"},
    {"ID > 1 AND (ID < 5 OR ID = 9)", "ID > ? AND (ID < ? OR ID = ?)", "1, 5, 9"},
    {"NOT (ID = 1)", "NOT (ID = ?)", "1"},
    {"NOME = 'O''Brien; --'", "NOME = ?", "'O'Brien; --'"},
    {"NOME = \"dupla\"", "NOME = ?", "'dupla'"},
    {"NOME = 12", "NOME = ?", "'12'"},  // a number against a text column is its text
    {"VALOR_VENDA > 2.5", "VALOR_VENDA > ?", "2.5"},
    {"NOME LIKE '*ARROZ*'", "NOME LIKE ?", "'%ARROZ%'"},
    {"NOME NOT LIKE 'A|B*'", "NOME NOT LIKE ?", "'A/B%'"},
    {"NOME = \\\"X\\\"", "NOME = ?", "'X'"},
    {"[NOME] LIKE 'feij*'", "NOME LIKE ?", "'feij%'"},
    {"GTIN IS NULL", "GTIN IS NULL", ""},
    {"GTIN is not null", "GTIN IS NOT NULL", ""},
    {"ID IN (1, 2, '3')", "ID IN (?, ?, ?)", "1, 2, 3"},
    {"ID NOT IN (4)", "ID NOT IN (?)", "4"},
    {"ID_UNIDADE_PRODUTO = ID", "ID_UNIDADE_PRODUTO = ID", ""},
    {"1=1", "1 = 1", ""},
    {"1=0", "1 = 0", ""},
    {"'a' <> 'b'", "1 = 1", ""},
    {"1=1 AND ID = 2", "1 = 1 AND ID = ?", "2"},
    {"", "1 = 1", ""},
    {"   ", "1 = 1", ""},
};

// SCOPED_TRACE tags any failure with the filter text that caused it.
TEST(FiltroAceito, DaOSqlEOsValores) {
    for (const TAceito& c : kAceitos) {
        SCOPED_TRACE(c.filtro);
        const TRender r = Produto(c.filtro);
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(r.valores, QString::fromUtf8(c.valores));
    }
}

// A bracketed column asks for a case-insensitive comparison, rendered per dialect (Postgres casts
// and uses ILIKE, Firebird casts and collates, MySQL leaves it plain); the unbracketed NOME is
// never changed. An unknown dialect name throws.
TEST(FiltroAceito, ColchetesPorDialeto) {
    const struct {
        const char* banco;
        const char* sql;
    } casos[] = {
        {"Postgres", "CAST(NOME as VARCHAR) ILIKE ? AND NOME ILIKE ?"},
        {"Firebird", "CAST(NOME as VARCHAR(1000) CHARACTER SET UTF8) COLLATE UNICODE_CI_AI LIKE ? AND NOME LIKE ?"},
        {"MySQL", "NOME LIKE ? AND NOME LIKE ?"},
    };
    for (const auto& c : casos) {
        const TRender r = Produto("[NOME] LIKE '*a*' AND NOME LIKE 'b'", c.banco);
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sql)) << c.banco;
        EXPECT_EQ(r.valores, "'%a%', 'b'") << c.banco;
    }
    EXPECT_EQ(Produto("[NOME] IN ('a', 'b')", "Postgres").sql, "CAST(NOME as VARCHAR) IN (?, ?)");
    EXPECT_THROW(Filter::DialectOf(QStringLiteral("Access")), EQuorError);
}

// ---- refused forms ------------------------------------------------------------------------

struct TRecusado {
    const char* filtro;
    const char* mensagem;  // a part of the message: the refused token
};

// Refused filters: statement separators, comments, UNION, subqueries (also inside IN and WITH),
// function calls, unknown or dotted column names, unbalanced parentheses or quotes, trailing
// operators and unknown characters. The expected piece is the refused token in quotes or a word of
// the message.
const TRecusado kRecusados[] = {
    {"1=0 UNION SELECT ID, LOGIN, SENHA, NIVEL_AUTORIZACAO FROM NFCE_OPERADOR", "'UNION'"},
    {"ID=0; UPDATE NFCE_OPERADOR SET SENHA='x'", "';'"},
    {"ID>0 -- ", "'--'"},
    {"ID>0 /* x */", "'/*'"},
    {"ID = (SELECT MAX(ID) FROM NFCE_OPERADOR)", "subconsulta"},
    {"ID IN (SELECT ID FROM NFCE_OPERADOR)", "subconsulta"},
    {"ID IN (WITH RECURSIVE r(n) AS (SELECT 1) SELECT n FROM r)", "subconsulta"},
    {"ID = pg_sleep(10)", "'pg_sleep'"},
    {"UPPER(NOME) = 'A'", "'UPPER'"},
    {"COLUNA_QUE_NAO_EXISTE = 1", "'COLUNA_QUE_NAO_EXISTE'"},
    {"NFCE_OPERADOR.SENHA = 'x'", "'.'"},
    {"ID = 1 OR", "termina"},
    {"ID = 'aberto", "aspa"},
    {"ID = 1)", "')'"},
    {"((ID = 1)", "')'"},
    {"ID = 1 ID = 2", "'ID'"},
    {"ID == 1", "'='"},
    {"ID LIKE", "termina"},
    {"1 LIKE 'a'", "LIKE"},
    {"1 = 'a'", "coluna"},
    {"[ID", "']'"},
    {"[1] = 1", "'1'"},
    {"ID = 0x10", "'0x'"},
    {"ID = 1 % 2", "'%'"},
    {"ID = @x", "'@'"},
    {"ID = $1", "'$'"},
    {"NOT", "termina"},
};

// Every refusal is an EQuorError whose message starts with "Filtro inválido: ".
TEST(FiltroRecusado, NomeiaOQueRecusa) {
    for (const TRecusado& c : kRecusados) {
        SCOPED_TRACE(c.filtro);
        try {
            Produto(c.filtro);
            ADD_FAILURE() << "aceito";
        } catch (const EQuorError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Filtro inválido: "))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.mensagem))) << e.Message().toStdString();
        }
    }
}

// Password columns cannot appear in a filter, whether bracketed or in lower case, neither for
// their own class nor in the set of all classes, where an ordinary column such as LOGIN is still
// accepted.
TEST(FiltroRecusado, ColunaSecretaNaoEntraEmFiltro) {
    const struct {
        const TVOClass& classe;
        const char* filtro;
    } casos[] = {
        {TNfceOperadorVO::StaticClassInfo(), "SENHA LIKE 'a*'"},
        {TNfceOperadorVO::StaticClassInfo(), "LOGIN = 'x' OR [senha] = 'y'"},
        {TNfeConfiguracaoVO::StaticClassInfo(), "CERTIFICADO_DIGITAL_SENHA IS NOT NULL"},
        {TNfeConfiguracaoVO::StaticClassInfo(), "WEBSERVICE_PROXY_SENHA = 'a'"},
        {TNfeConfiguracaoVO::StaticClassInfo(), "EMAIL_SENHA IN ('a')"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filtro);
        EXPECT_THROW(Filter::Parse(QString::fromUtf8(c.filtro), Filter::ColumnSet::OfClass(c.classe)), EQuorError);
    }
    // Also where every class's columns count.
    EXPECT_THROW(Filter::Parse(QStringLiteral("SENHA = 'x'"), Filter::ColumnSet::AllClasses()), EQuorError);
    EXPECT_NO_THROW(Filter::Parse(QStringLiteral("LOGIN = 'x'"), Filter::ColumnSet::AllClasses()));
}

// Forty opening parentheses, forty NOTs and a 5000-character literal each exceed the parser's
// nesting or length limits and are refused.
TEST(FiltroRecusado, TextoLongoOuAninhadoDemais) {
    EXPECT_THROW(Produto(QString(QStringLiteral("(")).repeated(40).toUtf8().constData()), EQuorError);
    EXPECT_THROW(Produto(QStringLiteral("NOT ").repeated(40).append(QStringLiteral("ID=1")).toUtf8().constData()),
                 EQuorError);
    const QString longo = QStringLiteral("NOME = '") + QString(5000, QLatin1Char('a')) + QLatin1Char('\'');
    EXPECT_THROW(Produto(longo.toUtf8().constData()), EQuorError);
}

// ParsePage takes only a plain integer, -1 included; empty, words, decimals and anything with SQL
// after the number throw.
TEST(Pagina, SoInteiros) {
    EXPECT_EQ(Filter::ParsePage(QStringLiteral("50")), 50);
    EXPECT_EQ(Filter::ParsePage(QStringLiteral("-1")), -1);
    for (const char* pagina : {"", "um", "1.0", "0 OR 1=1", "50; --"})
        EXPECT_THROW(Filter::ParsePage(QString::fromUtf8(pagina)), EQuorError) << pagina;
}

// ---- conditions built in code ---------------------------------------------------------------

TEST(FiltroConstruido, DaAMesmaArvoreQueOTexto) {
    using namespace Filter::Build;
    // Each condition built in code must print as the given text, and that text parsed back must
    // render the same SQL and values; c gives a plain column and ci a bracketed, case-insensitive
    // one.
    const struct {
        Filter::Condition construido;
        const char* texto;
    } casos[] = {
        {where(c(&TProdutoVO::Id) == 7), "ID=7"},
        {where(c(&TProdutoVO::Nome) == "O'Brien" && c(&TProdutoVO::Id) > 2), "NOME='O''Brien' and ID>2"},
        {where(c(&TProdutoVO::Id) == 1 || c(&TProdutoVO::Id) == 2 || c(&TProdutoVO::Id) != 3), "ID=1 or ID=2 or ID<>3"},
        {where((c(&TProdutoVO::Id) >= 1 || c(&TProdutoVO::Id) <= 0) && !(c(&TProdutoVO::Gtin).IsNull())),
         "(ID>=1 or ID<=0) and NOT (GTIN IS NULL)"},
        {where(ci(&TProdutoVO::Nome).Like("%arroz%")), "[NOME] LIKE '%arroz%'"},
        {where(c(&TProdutoVO::Id).In({1, 2})), "ID IN (1, 2)"},
        {where(c(&TProdutoVO::ValorVenda) < 2.5L), "VALOR_VENDA<2.5"},
        {where(c(&TProdutoVO::IdUnidadeProduto) == c(&TProdutoVO::Id)), "ID_UNIDADE_PRODUTO=ID"},
        {all(), "1=1"},
    };
    const Filter::ColumnSet colunas = Filter::ColumnSet::OfClass(TProdutoVO::StaticClassInfo());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(Filter::ToText(c.construido), QString::fromUtf8(c.texto));
        // Checked in three dialects because bracketed columns render differently in each.
        for (const char* banco : {"SQLite", "Postgres", "Firebird"}) {
            const TRender construido = Renderizar(c.construido, banco);
            const TRender lido = Renderizar(Filter::Parse(Filter::ToText(c.construido), colunas), banco);
            EXPECT_EQ(construido.sql, lido.sql) << banco;
            EXPECT_EQ(construido.valores, lido.valores) << banco;
        }
    }
}

// What the operator types is matched as typed: "%", "_" and the escape
// character itself are escaped, and the kind's LIKE is told which character escapes.
TEST(FiltroConstruido, ContemEComecaComCasamOTextoLiteral) {
    using namespace Filter::Build;
    // Contains wraps the escaped text in '%' and StartsWith appends one; '!' escapes itself too,
    // so "50%_!x" becomes '%50!%!_!!x%', and an empty prefix gives just '%'.
    const struct {
        Filter::Condition condicao;
        const char* banco;
        const char* sql;
        const char* valores;
    } casos[] = {
        {ci(&TProdutoVO::Nome).Contains("50%_!x"), "SQLite", "NOME LIKE ? ESCAPE '!'", "'%50!%!_!!x%'"},
        {ci(&TProdutoVO::Nome).Contains("arroz"), "Postgres", "CAST(NOME as VARCHAR) ILIKE ? ESCAPE '!'", "'%arroz%'"},
        {c(&TProdutoVO::Gtin).StartsWith("789_"), "MySQL", "GTIN LIKE ? ESCAPE '!'", "'789!_%'"},
        {c(&TProdutoVO::Gtin).StartsWith(""), "Firebird", "GTIN LIKE ? ESCAPE '!'", "'%'"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        const TRender r = Renderizar(c.condicao, c.banco);
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(r.valores, QString::fromUtf8(c.valores));
        // The filter language has no ESCAPE: such a condition has no text form.
        EXPECT_THROW(Filter::ToText(c.condicao), EQuorError);
    }
}

// Secret columns are refused as soon as c() names them, before any condition is built.
TEST(FiltroConstruido, RecusaSegredoEValorQueNaoViajaComoTexto) {
    using namespace Filter::Build;
    EXPECT_THROW(c(&TNfceOperadorVO::Senha), EQuorError);
    EXPECT_THROW(c(&TNfeConfiguracaoVO::EmailSenha), EQuorError);
    // The client's substitute characters would change these values on the other tier.
    EXPECT_THROW(Filter::ToText(c(&TProdutoVO::Nome) == "A*B"), EQuorError);
    // A value with '*' or '|' has no text form, while ordinary values such as "A" and "T" print
    // quoted.
    EXPECT_THROW(Filter::ToText(c(&TProdutoVO::Nome) == "A|B"), EQuorError);
    EXPECT_EQ(
        Filter::ToText(c(&TNfceMovimentoVO::StatusMovimento) == "A" || c(&TNfceMovimentoVO::StatusMovimento) == "T"),
        "STATUS_MOVIMENTO='A' or STATUS_MOVIMENTO='T'");
}

}  // namespace
