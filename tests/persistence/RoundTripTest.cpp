// The mapper against a real database. This file is built once per kind
// (QUOR_TEST_BANCO), so every kind runs the same cases under its own label.

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdlib>
#include <gtest/gtest.h>

#include "support/DbPrint.h"

#include "model/NfeCabecalhoVO.h"
#include "model/NfeDetalheVO.h"
#include "model/ProdutoVO.h"
#include "model/UnidadeProdutoVO.h"
#include "persistence/QuorORM.h"
#include "persistence/Schema.h"
#include "persistence/Transacao.h"
#include "support/DbFixture.h"

namespace {

// Writes objects through TQuorORM and reads the rows back with raw SQL, or the reverse, on the
// database kind named by kBanco. The Banco fixture empties the sale and product tables. Linha and
// Contar read raw rows on the fixture's connection, and Verificar checks one column against a
// TCasoColuna case according to its TLeitura kind. The cases cover the columns that inserts and
// updates send, deletion, error reporting, association loading, nested readers, paging, bracketed
// filters, scalar answers, nested transactions, schema creation and a failed connection switch.
const QString kBanco = QStringLiteral(QUOR_TEST_BANCO);

// Built from a UTC QDateTime, so expected values do not move with the local time zone.
TDateTime Data(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0) {
    return DateTimeFromQDateTime(QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo), Qt::UTC));
}

class Banco : public ::testing::Test {
protected:
    void SetUp() override {
        try {
            FBanco = &DbFixture::Banco(kBanco);
            // Includes the child tables that GravarVenda fills.
            FBanco->Limpar({"NFE_CABECALHO", "NFE_DETALHE", "NFE_DETALHE_IMPOSTO_ICMS", "NFE_EMITENTE", "PRODUTO",
                            "UNIDADE_PRODUTO"});
        } catch (const EQuorError& e) {
            FAIL() << "Banco " << kBanco.toStdString() << " indisponível: " << e.Message().toStdString();
        }
    }

    // The mapper is expected to run on this same module; SenhaErradaDeixaOModuloFechado checks
    // TFDataModuleConexao::Atual() against it.
    TFDataModuleConexao& Conexao() { return FBanco->Conexao(); }

    // One row of raw SQL, read by column name.
    QSqlRecord Linha(const QString& sql) {
        QSqlQuery query(Conexao().getConexao());
        // HighPrecision makes the driver return decimals as their text, so Verificar can compare
        // the exact digits.
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // With no row, an empty record is returned whose values are null. Contar then gives 0, and
        // Verificar reads every column as null.
        if (!query.exec(sql) || !query.next()) {
            ADD_FAILURE() << "sem linha: " << sql.toStdString() << " " << query.lastError().text().toStdString();
            return {};
        }
        return query.record();
    }

    int Contar(const QString& tabela, const QString& filtro = QString()) {
        // The filter text is appended as it is after WHERE; an empty filter counts the whole
        // table.
        const QSqlRecord r = Linha(QStringLiteral("SELECT COUNT(*) FROM ") + tabela +
                                   (filtro.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filtro));
        return r.value(0).toInt();
    }

    // Each field feeds one case of kColunasInseridas. Numero carries a quote, a backslash, double
    // quotes and non-ASCII letters to test escaping. IdEmpresa is a zero ID_ field and UfEmitente
    // a zero non-ID field. ValorIcms is a value a double cannot hold exactly, and ValorFrete is a
    // zero decimal.
    static std::unique_ptr<TNfeCabecalhoVO> Cabecalho() {
        auto c = std::make_unique<TNfeCabecalhoVO>();
        c->Numero = QStringLiteral("O'Brien \\ \"x\" Ação");
        c->Serie.clear();
        c->DataHoraEmissao = Data(2017, 3, 5, 14, 30, 15);
        c->DataEntradaContingencia = 0;
        c->IdEmpresa = 0;
        c->UfEmitente = 0;
        c->IdVendedor = 4;
        c->ValorTotal = 1234.56L;
        c->ValorIcms = 2.675L;
        c->ValorFrete = 0;
        return c;
    }

    DbFixture::TBanco* FBanco = nullptr;
};

// ---- insert, then raw SQL -------------------------------------------------------------

enum class TLeitura { Nulo, Inteiro, Texto, Real, DataHora };

struct TCasoColuna {
    const char* coluna;
    TLeitura leitura;
    const char* esperado;  // text form for Inteiro, Texto and Real; "yyyy-MM-dd hh:mm:ss" for DataHora
};

// DATA_ENTRADA_CONTINGENCIA was set to 0 and is expected null. A zero date is therefore left out
// like a zero ID_, while a zero decimal is still written.
const TCasoColuna kColunasInseridas[] = {
    {"ID_EMPRESA", TLeitura::Nulo, ""},       // ID_ zero: left out
    {"UF_EMITENTE", TLeitura::Inteiro, "0"},  // other integer zero: written
    {"ID_VENDEDOR", TLeitura::Inteiro, "4"},
    {"SERIE", TLeitura::Nulo, ""},  // empty text: left out
    {"NUMERO", TLeitura::Texto, "O'Brien \\ \"x\" Ação"},
    {"VALOR_TOTAL", TLeitura::Real, "1234.56"},
    {"VALOR_ICMS", TLeitura::Real, "2.675"},
    {"VALOR_FRETE", TLeitura::Real, "0"},  // 0.000000, not null
    {"DATA_ENTRADA_CONTINGENCIA", TLeitura::Nulo, ""},
    {"DATA_HORA_EMISSAO", TLeitura::DataHora, "2017-03-05 14:30:15"},
};

// Looks the column up by name, so a missing column reads as null and passes only for a Nulo case.
void Verificar(const QSqlRecord& linha, const TCasoColuna& c) {
    const QVariant valor = linha.value(QString::fromLatin1(c.coluna));
    SCOPED_TRACE(c.coluna);
    if (c.leitura == TLeitura::Nulo) {
        EXPECT_TRUE(valor.isNull()) << valor.toString().toStdString();
        return;
    }
    // ASSERT_FALSE returns from Verificar only, so the caller goes on to the next column.
    ASSERT_FALSE(valor.isNull());
    switch (c.leitura) {
    case TLeitura::Inteiro:
        EXPECT_EQ(valor.toLongLong(), QString::fromUtf8(c.esperado).toLongLong());
        break;
    case TLeitura::Texto:
        EXPECT_EQ(valor.toString(), QString::fromUtf8(c.esperado));
        break;
    case TLeitura::Real:
        // SQLite is held only to EXPECT_DOUBLE_EQ's tolerance of a few units in the last place.
        // The other kinds are compared exactly, as text parsed with strtold on both sides.
        if (kBanco == QLatin1String("SQLite")) {
            EXPECT_DOUBLE_EQ(valor.toDouble(), QString::fromUtf8(c.esperado).toDouble());
        } else {
            // Exact: a decimal column holds the very digits that were written.
            EXPECT_EQ(std::strtold(valor.toString().toLatin1().constData(), nullptr), std::strtold(c.esperado, nullptr))
                << valor.toString().toStdString();
        }
        break;
    case TLeitura::DataHora: {
        QDateTime dataHora = valor.toDateTime();
        // When the column arrives as a QString, ParseSqlDateTime replaces the toDateTime result
        // with its own reading of the text.
        if (valor.metaType().id() == QMetaType::QString)
            ParseSqlDateTime(valor.toString(), &dataHora);
        // Only whole seconds are compared.
        EXPECT_EQ(dataHora.toString("yyyy-MM-dd hh:mm:ss"), QString::fromUtf8(c.esperado));
        break;
    }
    case TLeitura::Nulo:
        break;
    }
}

TEST_F(Banco, InserirGravaAsColunasQueParticipam) {
    // Inserir returns the id of the new row.
    const int id = TQuorORM::Inserir(*Cabecalho());
    ASSERT_GT(id, 0);
    const QSqlRecord linha = Linha(QStringLiteral("SELECT * FROM NFE_CABECALHO WHERE ID = %1").arg(id));
    for (const TCasoColuna& c : kColunasInseridas)
        Verificar(linha, c);

    // Every insert gets its own id; an explicit id is kept.
    const int segundo = TQuorORM::Inserir(*Cabecalho());
    EXPECT_GT(segundo, id);
    auto explicito = Cabecalho();
    explicito->Id = 9000;
    EXPECT_EQ(TQuorORM::Inserir(*explicito), 9000);
    // With the explicit 9000, the table holds three rows, one for each insert.
    EXPECT_EQ(Contar("NFE_CABECALHO"), 3);
}

TEST_F(Banco, AlterarUmObjetoDeixaDeFora_IdsZeroETextosVazios) {
    // Alterar with one object leaves out zero ID_ fields and empty text, as insert does. Unlike
    // insert, which writes VALOR_FRETE as 0, it writes a zero decimal as null.
    auto cabecalho = Cabecalho();
    cabecalho->IdEmpresa = 3;
    cabecalho->Serie = QStringLiteral("1");
    cabecalho->Id = TQuorORM::Inserir(*cabecalho);

    cabecalho->IdEmpresa = 0;   // left out: keeps 3
    cabecalho->Serie.clear();   // left out: keeps "1"
    cabecalho->ValorTotal = 0;  // null
    cabecalho->ValorIcms = 10.5L;
    cabecalho->DataHoraEmissao = Data(2020, 1, 2, 23, 59, 58);
    EXPECT_TRUE(TQuorORM::Alterar(*cabecalho));

    const TCasoColuna esperados[] = {
        {"ID_EMPRESA", TLeitura::Inteiro, "3"},
        {"SERIE", TLeitura::Texto, "1"},
        {"VALOR_TOTAL", TLeitura::Nulo, ""},
        {"VALOR_ICMS", TLeitura::Real, "10.5"},
        {"DATA_HORA_EMISSAO", TLeitura::DataHora, "2020-01-02 23:59:58"},
        {"NUMERO", TLeitura::Texto, "O'Brien \\ \"x\" Ação"},
    };
    // NUMERO was not changed and still reads back whole, escapes included.
    const QSqlRecord linha = Linha(QStringLiteral("SELECT * FROM NFE_CABECALHO WHERE ID = %1").arg(cabecalho->Id));
    for (const TCasoColuna& c : esperados)
        Verificar(linha, c);
}

TEST_F(Banco, AlterarComAntigoGravaSoOQueMudou) {
    // The two-argument Alterar compares novo with antigo and sends only the fields that differ. In
    // this form a field changed to zero or empty becomes null, unlike the one-argument form.
    auto antigo = Cabecalho();
    antigo->IdEmpresa = 3;
    antigo->Serie = QStringLiteral("1");
    antigo->Id = TQuorORM::Inserir(*antigo);
    // Changed behind the mapper's back: an unchanged column must not be written over.
    DbFixture::Sql(Conexao(),
                   QStringLiteral("UPDATE NFE_CABECALHO SET ID_VENDEDOR = 99 WHERE ID = %1").arg(antigo->Id));

    // Nothing changed: nothing is sent.
    EXPECT_TRUE(TQuorORM::Alterar(*CloneAs(*antigo), *antigo));

    // CloneAs gives a separate copy, so editing novo leaves antigo holding the old values for the
    // comparison.
    auto novo = CloneAs(*antigo);
    novo->IdEmpresa = 0;  // null
    novo->Serie.clear();  // null
    novo->ValorIcms = 0;  // null
    novo->Numero = QStringLiteral("novo");
    EXPECT_TRUE(TQuorORM::Alterar(*novo, *antigo));

    // ID_VENDEDOR reads 99 because it is equal in novo and antigo and so is not sent. VALOR_TOTAL
    // keeps 1234.56 for the same reason.
    const TCasoColuna esperados[] = {
        {"ID_EMPRESA", TLeitura::Nulo, ""},       {"SERIE", TLeitura::Nulo, ""},
        {"VALOR_ICMS", TLeitura::Nulo, ""},       {"NUMERO", TLeitura::Texto, "novo"},
        {"ID_VENDEDOR", TLeitura::Inteiro, "99"}, {"VALOR_TOTAL", TLeitura::Real, "1234.56"},
    };
    const QSqlRecord linha = Linha(QStringLiteral("SELECT * FROM NFE_CABECALHO WHERE ID = %1").arg(antigo->Id));
    for (const TCasoColuna& c : esperados)
        Verificar(linha, c);
}

TEST_F(Banco, ExcluirApagaSoALinhaDoId) {
    auto primeiro = Cabecalho();
    primeiro->Id = TQuorORM::Inserir(*primeiro);
    const int segundo = TQuorORM::Inserir(*Cabecalho());
    EXPECT_TRUE(TQuorORM::Excluir(*primeiro));
    EXPECT_EQ(Contar("NFE_CABECALHO", QStringLiteral("ID = %1").arg(primeiro->Id)), 0);
    EXPECT_EQ(Contar("NFE_CABECALHO", QStringLiteral("ID = %1").arg(segundo)), 1);
}

TEST_F(Banco, ErroDoBancoChegaAoChamador) {
    // Only text columns, all empty: the update has nothing to set, is sent anyway and refused.
    TUnidadeProdutoVO unidade;
    unidade.Id = 1;
    EXPECT_THROW(TQuorORM::Alterar(unidade), EQuorError);
    // An unknown column in the filter is a database error, thrown as EQuorError.
    EXPECT_THROW(TQuorORM::ConsultarLista<TProdutoVO>(QStringLiteral("COLUNA_QUE_NAO_EXISTE = 1"), "-1", false),
                 EQuorError);
    // A page argument that is not a number is refused.
    EXPECT_THROW(TQuorORM::ConsultarLista<TProdutoVO>(QString(), QStringLiteral("primeira"), false), EQuorError);
    // ComandoSQL reports a failing statement as false instead of throwing, and a statement that
    // matches no rows is still a success.
    EXPECT_FALSE(TQuorORM::ComandoSQL(QStringLiteral("UPDATE TABELA_QUE_NAO_EXISTE SET X = 1")));
    EXPECT_TRUE(TQuorORM::ComandoSQL(QStringLiteral("DELETE FROM PRODUTO WHERE ID = -5")));
}

// ---- reads with associations ------------------------------------------------------------

struct TVenda {
    int cabecalho = 0;
    std::vector<int> itens;
};

// Each child row stores the id that Inserir returned for its parent, so parents go in first. The
// order is unit, header, emitter, then for each item a product, a detail line and its ICMS row.
// Item i has value 10*i and CST "0i", so item 2 has 20 and "02".
TVenda GravarVenda() {
    TVenda venda;
    TUnidadeProdutoVO unidade;
    unidade.Sigla = QStringLiteral("KG");
    const int idUnidade = TQuorORM::Inserir(unidade);

    auto cabecalho = std::make_unique<TNfeCabecalhoVO>();
    cabecalho->Numero = QStringLiteral("123");
    cabecalho->DataHoraEmissao = Data(2021, 6, 7, 8, 9, 10);
    cabecalho->ValorTotal = 30;
    venda.cabecalho = TQuorORM::Inserir(*cabecalho);

    TNfeEmitenteVO emitente;
    emitente.IdNfeCabecalho = venda.cabecalho;
    emitente.Nome = QStringLiteral("Mercado Quor");
    TQuorORM::Inserir(emitente);

    for (int i = 1; i <= 2; ++i) {
        TProdutoVO produto;
        produto.Nome = QStringLiteral("Produto %1").arg(i);
        produto.IdUnidadeProduto = idUnidade;
        produto.ValorVenda = 10 * i;
        const int idProduto = TQuorORM::Inserir(produto);

        TNfeDetalheVO item;
        item.IdNfeCabecalho = venda.cabecalho;
        item.IdProduto = idProduto;
        item.NumeroItem = i;
        item.ValorTotal = 10 * i;
        const int idItem = TQuorORM::Inserir(item);
        venda.itens.push_back(idItem);

        TNfeDetalheImpostoIcmsVO icms;
        icms.IdNfeDetalhe = idItem;
        icms.CstIcms = QStringLiteral("0%1").arg(i);
        TQuorORM::Inserir(icms);
    }
    return venda;
}

TEST_F(Banco, LeituraCompletaCarregaListasEAssociacoes) {
    const TVenda venda = GravarVenda();
    std::unique_ptr<TNfeCabecalhoVO> cabecalho =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(venda.cabecalho), true);
    ASSERT_TRUE(cabecalho);
    // ConsultaCompleta reports the mode of the last read, here the full one asked for with true.
    EXPECT_TRUE(TQuorORM::ConsultaCompleta());
    EXPECT_EQ(cabecalho->Id, venda.cabecalho);
    EXPECT_EQ(cabecalho->Numero, "123");
    EXPECT_EQ(cabecalho->DataHoraEmissao, Data(2021, 6, 7, 8, 9, 10));
    EXPECT_EQ(cabecalho->ValorTotal, 30.0L);
    EXPECT_EQ(cabecalho->NfeEmitenteVO->Nome, "Mercado Quor");
    ASSERT_EQ(cabecalho->ListaNfeDetalheVO->Count(), 2);
    for (TNfeDetalheVO* item : *cabecalho->ListaNfeDetalheVO) {
        SCOPED_TRACE(item->NumeroItem);
        EXPECT_EQ(item->IdNfeCabecalho, venda.cabecalho);
        EXPECT_EQ(item->ProdutoVO->Id, item->IdProduto);
        EXPECT_EQ(item->ProdutoVO->Nome, QStringLiteral("Produto %1").arg(item->NumeroItem));
        EXPECT_EQ(item->ProdutoVO->ValorVenda, 10.0L * item->NumeroItem);
        // Reaches three levels down: item, then product, then the product's unit.
        EXPECT_EQ(item->ProdutoVO->UnidadeProdutoVO->Sigla, "KG");
        EXPECT_EQ(item->NfeDetalheImpostoIcmsVO->CstIcms, QStringLiteral("0%1").arg(item->NumeroItem));
        EXPECT_EQ(item->NfeDetalheImpostoIcmsVO->IdNfeDetalhe, item->Id);
    }
    // ID_EMPRESA is 0: the company is looked up by ID = '0', found nowhere, and stays as built.
    EXPECT_EQ(cabecalho->EmpresaVO->Id, 0);
    // Loading again appends: the lists then hold their items twice.
    TQuorORM::PopularObjetosRelacionados(*cabecalho);
    // Two items read plus two appended makes four.
    EXPECT_EQ(cabecalho->ListaNfeDetalheVO->Count(), 4);
}

TEST_F(Banco, LeituraSimplesCarregaSoAssociacoes) {
    const TVenda venda = GravarVenda();
    std::unique_ptr<TObjectList<TNfeCabecalhoVO>> lista =
        TQuorORM::ConsultarLista<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(venda.cabecalho), "0", false);
    ASSERT_EQ(lista->Count(), 1);
    // The simple read is reported as not complete: the one-to-one emitter is loaded, but the item
    // list stays empty.
    EXPECT_FALSE(TQuorORM::ConsultaCompleta());
    EXPECT_EQ((*lista)[0]->NfeEmitenteVO->Nome, "Mercado Quor");
    EXPECT_EQ((*lista)[0]->ListaNfeDetalheVO->Count(), 0);

    // Items read on their own load their product and tax records.
    std::unique_ptr<TObjectList<TNfeDetalheVO>> itens = TQuorORM::ConsultarLista<TNfeDetalheVO>(
        QStringLiteral("ID_NFE_CABECALHO = %1").arg(venda.cabecalho), "-1", false);
    ASSERT_EQ(itens->Count(), 2);
    for (TNfeDetalheVO* item : *itens) {
        EXPECT_FALSE(item->ProdutoVO->Nome.isEmpty());
        EXPECT_FALSE(item->NfeDetalheImpostoIcmsVO->CstIcms.isEmpty());
    }
    // No matching row gives a null pointer, not an exception.
    EXPECT_FALSE(TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = -1"), false));
}

TEST_F(Banco, LeituraAninhadaComLeitorExternoAberto) {
    for (int i = 0; i < 3; ++i) {
        TProdutoVO produto;
        produto.Nome = QStringLiteral("P%1").arg(i);
        TQuorORM::Inserir(produto);
    }
    // The outer reader, built from the class info with no filter and all rows, stays open while
    // each pass runs a second query. Every inner lookup must find the same product.
    std::unique_ptr<TDBXReader> externo = TQuorORM::Consultar(TProdutoVO::StaticClassInfo(), QString(), "-1");
    int linhas = 0;
    while (externo->Next()) {
        std::unique_ptr<TProdutoVO> produto = TGenericVO<TProdutoVO>::FromDBXReader(*externo);
        std::unique_ptr<TProdutoVO> interno =
            TQuorORM::ConsultarUmObjeto<TProdutoVO>(QStringLiteral("ID = %1").arg(produto->Id), false);
        ASSERT_TRUE(interno);
        EXPECT_EQ(interno->Nome, produto->Nome);
        ++linhas;
    }
    EXPECT_EQ(linhas, 3);
}

TEST_F(Banco, PaginasDeCinquenta) {
    {
        // The sixty inserts share one transaction, committed once at the end.
        TTransacao transacao;
        for (int i = 0; i < 60; ++i) {
            TProdutoVO produto;
            produto.Nome = QStringLiteral("Item %1").arg(i);
            TQuorORM::Inserir(produto);
        }
        transacao.Commit();
    }
    const struct {
        const char* pagina;
        int linhas;
    } casos[] = {{"0", 50}, {"50", 10}, {"60", 0}, {"-1", 60}};
    // The page argument is a row offset into pages of fifty: "0" gives rows 1 to 50, "50" the
    // remaining 10, "60" none, and "-1" all 60 at once.
    for (const auto& c : casos)
        EXPECT_EQ(TQuorORM::ConsultarLista<TProdutoVO>(QString(), c.pagina, false)->Count(), c.linhas) << c.pagina;
}

TEST_F(Banco, FiltroEntreColchetesIgnoraMaiusculas) {
    for (const char* nome : {"Arroz Branco", "ARROZ INTEGRAL", "arroz parboilizado", "Feijão"}) {
        TProdutoVO produto;
        produto.Nome = QString::fromUtf8(nome);
        TQuorORM::Inserir(produto);
    }
    const struct {
        const char* filtro;
        int linhas;
    } casos[] = {{"[NOME] LIKE '*arroz*'", 3}, {"[NOME] LIKE '*ARROZ b*'", 1}, {"[NOME] LIKE 'feij*'", 1}};
    // A bracketed column is compared ignoring case, and * stands for any run of characters. So
    // '*arroz*' matches the three rice names, and '*ARROZ b*' matches only Arroz Branco.
    for (const auto& c : casos) {
        EXPECT_EQ(TQuorORM::ConsultarLista<TProdutoVO>(QString::fromUtf8(c.filtro), "0", false)->Count(), c.linhas)
            << c.filtro;
    }
}

// Rows holding characters outside Latin-1 take part in the search like any other.
TEST_F(Banco, FiltroEntreColchetesComTextoForaDoLatin1) {
    // The names hold an en dash, a euro sign and an emoji outside the Basic Multilingual Plane.
    for (const char* nome : {"Café – especial", "Vale € 10", "Sorvete 🍦 grande", "Arroz"}) {
        TProdutoVO produto;
        produto.Nome = QString::fromUtf8(nome);
        TQuorORM::Inserir(produto);
    }
    const struct {
        const char* filtro;
        int linhas;
    } casos[] = {{"[NOME] LIKE '*ESPECIAL*'", 1},
                 {"[NOME] LIKE '*– ESP*'", 1},
                 {"[NOME] LIKE 'vale €*'", 1},
                 {"[NOME] LIKE '*🍦*'", 1},
                 {"[NOME] LIKE '*a*'", 4}};
    // '*a*' matches all four names: Café, Vale, grande and Arroz.
    for (const auto& c : casos) {
        // A throw is recorded and the loop goes on, so one failing pattern does not hide the rest.
        try {
            EXPECT_EQ(TQuorORM::ConsultarLista<TProdutoVO>(QString::fromUtf8(c.filtro), "0", false)->Count(), c.linhas)
                << c.filtro;
        } catch (const EQuorError& erro) {
            ADD_FAILURE() << c.filtro << ": " << erro.Message().toStdString();
        }
    }
}

TEST_F(Banco, FormaDeConsultaAcrescentaOFiltro) {
    for (const char* nome : {"Arroz", "Feijao", "Farinha"}) {
        TProdutoVO produto;
        produto.Nome = QString::fromUtf8(nome);
        TQuorORM::Inserir(produto);
    }
    const struct {
        const char* filtro;
        int linhas;
    } casos[] = {{"", 3}, {"NOME LIKE 'F*'", 2}, {"NOME = 'Arroz'", 1}};
    for (const auto& c : casos) {
        // The filter is added to a statement that already has its own WHERE; 'F*' matches Feijao
        // and Farinha, giving 2 rows.
        std::unique_ptr<TDBXReader> reader = TQuorORM::Consultar(
            QStringLiteral("SELECT ID, NOME FROM PRODUTO WHERE ID > 0"), QString::fromUtf8(c.filtro), "0");
        int linhas = 0;
        while (reader->Next())
            ++linhas;
        EXPECT_EQ(linhas, c.linhas) << c.filtro;
    }
}

TEST_F(Banco, EscalaresRespondemMenosUmSemLinhaOuComErro) {
    int maior = 0;
    for (int i = 0; i < 3; ++i) {
        TProdutoVO produto;
        produto.Nome = QStringLiteral("E%1").arg(i);
        // maior ends as the id of the last product, E2, which is the highest id.
        maior = TQuorORM::Inserir(produto);
    }
    // All calls run while the array is built, before any check, and a wrong result is reported by
    // its index.
    const struct {
        int obtido;
        int esperado;
    } casos[] = {
        {TQuorORM::SelectMax("PRODUTO", "NOME = 'nenhum'"), -1},
        {TQuorORM::SelectMin("PRODUTO", "NOME = 'nenhum'"), -1},
        {TQuorORM::SelectMax("PRODUTO", ""), maior},
        {TQuorORM::SelectMax("PRODUTO", "NOME = 'E2'"), maior},
        {TQuorORM::SelectMin("PRODUTO", "NOME = 'E2'"), maior},
        {TQuorORM::SelectCount("PRODUTO"), 3},
        {TQuorORM::SelectCount("NFE_CABECALHO"), 0},
        {TQuorORM::SelectCount("TABELA_QUE_NAO_EXISTE"), -1},
        {TQuorORM::SelectMax("PRODUTO", "COLUNA_QUE_NAO_EXISTE = 1"), -1},
    };
    for (std::size_t i = 0; i < std::size(casos); ++i)
        EXPECT_EQ(casos[i].obtido, casos[i].esperado) << "caso " << i;
}

TEST_F(Banco, TransacaoDesfazSemCommit) {
    {
        // The first scope ends without Commit, so the insert is undone and the count is 0.
        TTransacao transacao;
        TProdutoVO produto;
        produto.Nome = QStringLiteral("desfeito");
        TQuorORM::Inserir(produto);
    }
    EXPECT_EQ(Contar("PRODUTO"), 0);
    {
        TTransacao transacao;
        TProdutoVO produto;
        produto.Nome = QStringLiteral("gravado");
        TQuorORM::Inserir(produto);
        {
            TTransacao interna;  // joins the outer one
            // Externa() reports that the inner object joined the transaction already open. Both
            // inserts count once the outer one commits.
            EXPECT_TRUE(interna.Externa());
            TQuorORM::Inserir(produto);
            interna.Commit();
        }
        transacao.Commit();
    }
    EXPECT_EQ(Contar("PRODUTO"), 2);
    {
        // An inner step that ends without Commit() undoes the whole transaction.
        TTransacao transacao;
        TProdutoVO produto;
        produto.Nome = QStringLiteral("condenado");
        TQuorORM::Inserir(produto);
        { TTransacao interna; }
        // The inner object ended without Commit, so the outer Commit is refused with EQuorError,
        // and neither insert of this scope remains.
        EXPECT_THROW(transacao.Commit(), EQuorError);
    }
    EXPECT_EQ(Contar("PRODUTO"), 2);
}

TEST_F(Banco, EsquemaCriaTodasAsTabelasVazias) {
    TProdutoVO produto;
    produto.Nome = QStringLiteral("apagado");
    TQuorORM::Inserir(produto);
    // CriarEsquema is expected to leave every table of a registered class empty, PRODUTO included,
    // though it held a row. Classes whose Table is unset are skipped.
    TSchema::CriarEsquema(Conexao());
    for (const TVOClass* classe : TClassRegistry::All()) {
        if (classe->Table) {
            EXPECT_EQ(TQuorORM::SelectCount(classe->TableName()), 0) << classe->TableName().toStdString();
        }
    }
}

// SQLite has no password to get wrong.
#if !defined(QUOR_TEST_SEM_SENHA)
TEST_F(Banco, SenhaErradaDeixaOModuloFechado) {
    // Two parameter files go into a temporary folder: a working SQLite one, and one for the kind
    // under test with a wrong password. The module is built without connecting and is opened on
    // SQLite first.
    QTemporaryDir pasta;
    DbFixture::EscreverArquivo(pasta.path(), "SQLite", {QStringLiteral("Database=outra.sqlite")});
    DbFixture::EscreverArquivo(pasta.path(), kBanco, DbFixture::LinhasParametros(kBanco, "senha-errada"));
    TFDataModuleConexao modulo(TFDataModuleConexao::TCriacao::SemConexao, pasta.path());
    modulo.Conectar("SQLite");
    // After the failed switch the module is closed yet still names SQLite, and ErroConexao names
    // the kind that failed. The fixture's module also stays current.
    EXPECT_THROW(modulo.Conectar(kBanco), EQuorError);
    EXPECT_FALSE(modulo.Conectado());
    EXPECT_EQ(modulo.getBanco(), "SQLite");
    EXPECT_TRUE(modulo.ErroConexao().contains(kBanco)) << modulo.ErroConexao().toStdString();
    EXPECT_EQ(TFDataModuleConexao::Atual(), &Conexao());
}
#endif

}  // namespace
