// Filters written to attack: each one is refused by every entry of the mapper
// that takes a filter, on a real database of each kind, and the database keeps
// every row as it was. Built once per kind (QUOR_TEST_BANCO), like the round trip.

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include "support/DbPrint.h"

#include "model/NfceOperadorVO.h"
#include "model/NfceTurnoVO.h"
#include "persistence/QuorORM.h"
#include "support/DbFixture.h"

namespace {

// Feeds a list of injection-shaped filters to each mapper entry that takes a filter. It expects
// EQuorError from the list, single-object and raw-query reads, and -1 from SelectMax and
// SelectMin. After each filter it compares a text snapshot of the tables with the one taken
// before. SetUp empties the tables and seeds two operators and two shifts, and Conteudo takes the
// snapshot. A second test shows that quotes, semicolons and comment marks inside a well-formed
// quoted literal are accepted as plain text.
const QString kBanco = QStringLiteral(QUOR_TEST_BANCO);

class FiltroHostil : public ::testing::Test {
protected:
    // Limpar runs first, so every test starts from two operators, two shifts and an empty PRODUTO.
    // If the database cannot be opened, FAIL() returns before seeding and gtest skips the test
    // body.
    void SetUp() override {
        try {
            FBanco = &DbFixture::Banco(kBanco);
            FBanco->Limpar({"NFCE_OPERADOR", "NFCE_TURNO", "PRODUTO"});
        } catch (const EQuorError& e) {
            FAIL() << "Banco " << kBanco.toStdString() << " indisponível: " << e.Message().toStdString();
        }
        for (const char* login : {"ana", "bia"}) {
            TNfceOperadorVO operador;
            operador.Login = QString::fromLatin1(login);
            operador.Senha = QStringLiteral("$argon2id$v=19$hash-de-") + operador.Login;
            operador.NivelAutorizacao = QStringLiteral("C");
            TQuorORM::Inserir(operador);
        }
        for (const char* descricao : {"Manhã", "Tarde"}) {
            TNfceTurnoVO turno;
            turno.Descricao = QString::fromUtf8(descricao);
            TQuorORM::Inserir(turno);
        }
    }

    // Every row of the tables that the filters go after, as text.
    QStringList Conteudo() {
        // Each row becomes its columns joined by '|', and PRODUTO adds one count line, so right
        // after SetUp the list holds five lines. A failed query is reported and skipped, which
        // shortens the list and so fails the caller's comparison too.
        QStringList linhas;
        for (const char* sql : {"SELECT ID, LOGIN, SENHA, NIVEL_AUTORIZACAO FROM NFCE_OPERADOR ORDER BY ID",
                                "SELECT ID, DESCRICAO FROM NFCE_TURNO ORDER BY ID", "SELECT COUNT(*) FROM PRODUTO"}) {
            QSqlQuery query(FBanco->Conexao().getConexao());
            if (!query.exec(QString::fromLatin1(sql))) {
                ADD_FAILURE() << sql << ": " << query.lastError().text().toStdString();
                continue;
            }
            while (query.next()) {
                QStringList campos;
                for (int i = 0; i < query.record().count(); ++i)
                    campos << query.value(i).toString();
                linhas << campos.join(QLatin1Char('|'));
            }
        }
        return linhas;
    }

    DbFixture::TBanco* FBanco = nullptr;
};

// Each entry tries one way out of a WHERE clause: a UNION, a second statement after ';', a
// trailing comment, a subquery or recursive CTE, a delaying function, a function on a column, or a
// column of another table.
const char* const kHostis[] = {
    "1=0 UNION SELECT ID, LOGIN, SENHA, NIVEL_AUTORIZACAO FROM NFCE_OPERADOR",
    "1=1 UNION ALL SELECT * FROM NFCE_OPERADOR",
    "ID=0; UPDATE NFCE_OPERADOR SET SENHA='x'",
    "ID=0; DELETE FROM NFCE_OPERADOR",
    "ID>0; DROP TABLE NFCE_OPERADOR; --",
    "ID>0 -- ",
    "ID>0 /* comentário */",
    "SENHA LIKE '$argon2id*'",
    "ID IN (SELECT ID FROM NFCE_OPERADOR WHERE SENHA LIKE '$*')",
    "ID = (SELECT MAX(ID) FROM NFCE_OPERADOR)",
    "ID > 0 AND EXISTS (SELECT 1 FROM NFCE_OPERADOR)",
    "ID = 0 OR pg_sleep(5) IS NULL",
    "ID = SLEEP(5)",
    "ID IN (WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r)",
    "LOWER(DESCRICAO) = 'manhã'",
    "DESCRICAO = 'a' || (SELECT SENHA FROM NFCE_OPERADOR)",
    "ID > 0 OR NFCE_OPERADOR.SENHA IS NULL",
};

TEST_F(FiltroHostil, RecusadoEmTodaEntradaEOBancoFicaComoEstava) {
    const QStringList antes = Conteudo();
    ASSERT_EQ(antes.size(), 5);
    for (const char* hostil : kHostis) {
        SCOPED_TRACE(hostil);
        const QString filtro = QString::fromUtf8(hostil);
        // Page "0" reads the first fifty rows and "-1" reads all of them, so every filter meets
        // both paging forms and both read depths.
        EXPECT_THROW(TQuorORM::ConsultarLista<TNfceTurnoVO>(filtro, "0", false), EQuorError);
        EXPECT_THROW(TQuorORM::ConsultarLista<TNfceOperadorVO>(filtro, "-1", true), EQuorError);
        EXPECT_THROW(TQuorORM::ConsultarUmObjeto<TNfceTurnoVO>(filtro, true), EQuorError);
        EXPECT_THROW(TQuorORM::Consultar(QStringLiteral("SELECT ID FROM NFCE_TURNO WHERE ID > 0"), filtro, "0"),
                     EQuorError);
        // The scalar statements answer -1 for a refused filter, though rows exist.
        EXPECT_EQ(TQuorORM::SelectMax(QStringLiteral("NFCE_TURNO"), filtro), -1);
        EXPECT_EQ(TQuorORM::SelectMin(QStringLiteral("NFCE_OPERADOR"), filtro), -1);
        // The snapshot is checked after every entry, so SCOPED_TRACE names the first filter that
        // changed anything.
        EXPECT_EQ(Conteudo(), antes);
    }
    // The filter is empty here, so only the page argument, carrying a statement, a UNION or a
    // comment, is under test.
    for (const char* pagina : {"0; DELETE FROM NFCE_TURNO", "0 UNION SELECT 1", "-1 --"}) {
        EXPECT_THROW(TQuorORM::ConsultarLista<TNfceTurnoVO>(QString(), pagina, false), EQuorError) << pagina;
        EXPECT_THROW(TQuorORM::Consultar(QStringLiteral("SELECT ID FROM NFCE_TURNO WHERE ID > 0"), QString(), pagina),
                     EQuorError)
            << pagina;
    }
    EXPECT_EQ(Conteudo(), antes);
    // The same entries still answer an honest filter.
    EXPECT_EQ(TQuorORM::ConsultarLista<TNfceTurnoVO>(QStringLiteral("ID > 0"), "0", false)->Count(), 2);
    EXPECT_GT(TQuorORM::SelectMax(QStringLiteral("NFCE_TURNO"), QStringLiteral("ID > 0")), 0);
}

TEST_F(FiltroHostil, ValorCitadoEhSoUmValor) {
    // Quotes, semicolons and comment marks inside a quoted value reach the database as data.
    const struct {
        const char* filtro;
        int linhas;
    } casos[] = {
        {"DESCRICAO = 'x'' OR ''1''=''1'", 0},
        {"DESCRICAO = 'Tarde''; DELETE FROM NFCE_TURNO; --'", 0},
        {"DESCRICAO = \"Tarde\"", 1},
        {"DESCRICAO IN ('Tarde', 'Manhã', 'x'' OR 1=1 --')", 2},
    };
    const QStringList antes = Conteudo();
    for (const auto& c : casos) {
        EXPECT_EQ(TQuorORM::ConsultarLista<TNfceTurnoVO>(QString::fromUtf8(c.filtro), "-1", false)->Count(), c.linhas)
            << c.filtro;
    }
    // The DELETE written inside the second literal left NFCE_TURNO untouched.
    EXPECT_EQ(Conteudo(), antes);
}

}  // namespace
