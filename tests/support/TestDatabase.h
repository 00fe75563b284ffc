#pragma once

// A database with every table of the model and no row, current on the calling
// thread: what the controller tests start each case with. The kind is the one
// the test program is built for (QUOR_TEST_BANCO, SQLite when none is given).
//
// SQLite gets a new file in a folder of its own. A server kind reuses the
// database of scripts/dbservers (DbFixture): each new TTestDatabase connects
// again, puts back any table that a case dropped, removes the refusing
// trigger of an earlier case, and empties every table, its generated ids
// starting over, so that a case sees the same database on every kind.
// Raw SQL checks what the controllers wrote.

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <vector>

#include "model/VO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Schema.h"
#include "support/DbFixture.h"
#include "util/QuorError.h"

#ifndef QUOR_TEST_BANCO
#define QUOR_TEST_BANCO "SQLite"
#endif

class TTestDatabase {
public:
    TTestDatabase() {
        if (!FPasta.isValid())
            throw EQuorError(QStringLiteral("Pasta temporária indisponível"));
        if (Sqlite()) {
            DbFixture::EscreverArquivo(FPasta.path(), Banco(), {QStringLiteral("Database=teste.sqlite")});
        } else {
            // The schema exists (and matches the model) before the first case.
            DbFixture::Banco(Banco());
            DbFixture::EscreverArquivo(FPasta.path(), Banco(), DbFixture::LinhasParametros(Banco()));
        }
        FConexao = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, FPasta.path());
        FConexao->Conectar(Banco());
        TFDataModuleConexao::SetAtual(FConexao.get());
        if (Sqlite()) {
            // A throwaway file: no need to wait for the disk. Rollback still works.
            Sql(QStringLiteral("PRAGMA synchronous = OFF"));
            Sql(QStringLiteral("PRAGMA journal_mode = MEMORY"));
            TSchema::CriarEsquema(*FConexao);
        } else {
            Esvaziar();
        }
    }

    // A server's database is shared with the other test programs of its label:
    // a case that dropped a table or left a refusing trigger puts it right.
    ~TTestDatabase() {
        if (Sqlite() || !FConexao || !FConexao->Conectado())
            return;
        try {
            Arrumar();
        } catch (const EQuorError& erro) {
            ADD_FAILURE() << "O banco de testes ficou alterado: " << erro.Message().toStdString();
        }
    }
    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;

    static QString Banco() { return QStringLiteral(QUOR_TEST_BANCO); }
    static bool Sqlite() { return Banco() == QLatin1String("SQLite"); }

    TFDataModuleConexao& Conexao() { return *FConexao; }

    void Sql(const QString& sql) { DbFixture::Sql(*FConexao, sql); }

    // The first column of the first row; an invalid QVariant when there is none.
    QVariant Valor(const QString& sql) {
        QSqlQuery query = Executar(sql);
        return query.next() ? query.value(0) : QVariant();
    }

    int Contar(const QString& tabela, const QString& filtro = QStringLiteral("1=1")) {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tabela, filtro)).toInt();
    }

    // Every row of the statement, each as its columns in order.
    std::vector<QVariantList> Linhas(const QString& sql) {
        QSqlQuery query = Executar(sql);
        std::vector<QVariantList> linhas;
        while (query.next()) {
            QVariantList linha;
            for (int i = 0; i < query.record().count(); ++i)
                linha << query.value(i);
            linhas.push_back(linha);
        }
        return linhas;
    }

    // A decimal column's value as the shortest text ("19.9"), whether the
    // driver hands it over as a number or as the column's text ("19.900000").
    static QString Decimal(const QVariant& valor) {
        QString texto = valor.toString();
        if (texto.contains(QLatin1Char('.'))) {
            while (texto.endsWith(QLatin1Char('0')))
                texto.chop(1);
            if (texto.endsWith(QLatin1Char('.')))
                texto.chop(1);
        }
        return texto;
    }

    // A trigger that refuses the event ("INSERT", "UPDATE", "DELETE") on the
    // table for the rows where the condition (over NEW. and OLD.) holds, with
    // the message "falha provocada". One at a time; the next database drops it.
    void Recusar(const QString& tabela, const QString& evento, const QString& condicao) {
        const QString banco = Banco();
        if (Sqlite()) {
            Sql(QStringLiteral("CREATE TRIGGER QUOR_FALHA BEFORE %1 ON %2 WHEN %3 "
                               "BEGIN SELECT RAISE(ABORT, 'falha provocada'); END")
                    .arg(evento, tabela, condicao));
        } else if (banco == QLatin1String("Postgres")) {
            const QString linha = evento == QLatin1String("DELETE") ? QStringLiteral("OLD") : QStringLiteral("NEW");
            Sql(QStringLiteral("CREATE FUNCTION quor_falha() RETURNS trigger AS $$ BEGIN IF %1 THEN "
                               "RAISE EXCEPTION 'falha provocada'; END IF; RETURN %2; END $$ LANGUAGE plpgsql")
                    .arg(condicao, linha));
            Sql(QStringLiteral("CREATE TRIGGER QUOR_FALHA BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION quor_falha()")
                    .arg(evento, tabela));
        } else if (banco == QLatin1String("MySQL")) {
            Sql(QStringLiteral("CREATE TRIGGER QUOR_FALHA BEFORE %1 ON %2 FOR EACH ROW BEGIN IF %3 THEN "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha provocada'; END IF; END")
                    .arg(evento, tabela, condicao));
        } else {
            Sql(QStringLiteral("CREATE OR ALTER EXCEPTION QUOR_FALHA 'falha provocada'"));
            Sql(QStringLiteral("CREATE TRIGGER QUOR_FALHA FOR %1 BEFORE %2 AS BEGIN IF (%3) THEN "
                               "EXCEPTION QUOR_FALHA; END")
                    .arg(tabela, evento, condicao));
        }
    }

    // The id that the database gives the next row of the table (which is empty).
    void ProximoId(const QString& tabela, int id) {
        const QString banco = Banco();
        if (Sqlite()) {
            Sql(QStringLiteral("INSERT INTO %1 (ID) VALUES (%2)").arg(tabela).arg(id - 1));
            Sql(QStringLiteral("DELETE FROM %1 WHERE ID = %2").arg(tabela).arg(id - 1));
        } else if (banco == QLatin1String("MySQL")) {
            Sql(QStringLiteral("ALTER TABLE %1 AUTO_INCREMENT = %2").arg(tabela).arg(id));
        } else if (banco == QLatin1String("Postgres")) {
            Sql(QStringLiteral("ALTER TABLE %1 ALTER COLUMN ID RESTART WITH %2").arg(tabela).arg(id));
        } else {
            // Firebird 3 hands out the value after the one it restarts with.
            Sql(QStringLiteral("ALTER TABLE %1 ALTER COLUMN ID RESTART WITH %2").arg(tabela).arg(id - 1));
        }
    }

private:
    QSqlQuery Executar(const QString& sql) {
        QSqlQuery query(FConexao->getConexao());
        if (!query.exec(sql))
            throw EQuorError(QStringLiteral("%1\n%2").arg(query.lastError().text(), sql));
        return query;
    }

    bool Existe(const QString& sql) {
        QSqlQuery query(FConexao->getConexao());
        return query.exec(sql) && query.next();
    }

    // The refusing trigger gone and every table of the model there.
    QStringList Arrumar() {
        const QString banco = Banco();
        if (banco == QLatin1String("Postgres")) {
            Sql(QStringLiteral("DROP FUNCTION IF EXISTS quor_falha() CASCADE"));
        } else if (banco == QLatin1String("MySQL")) {
            Sql(QStringLiteral("DROP TRIGGER IF EXISTS QUOR_FALHA"));
        } else if (Existe(QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'QUOR_FALHA'"))) {
            Sql(QStringLiteral("DROP TRIGGER QUOR_FALHA"));
        }
        QStringList existentes = FConexao->getConexao().tables();
        for (QString& nome : existentes)
            nome = nome.toUpper();
        QStringList tabelas;
        for (const TVOClass* classe : TClassRegistry::All()) {
            if (!classe->Table)
                continue;
            const QString tabela = classe->TableName();
            if (!existentes.contains(tabela))
                Sql(TSchema::CreateTable(banco, *classe));
            tabelas << tabela;
        }
        return tabelas;
    }

    // The database of a server kind as a new SQLite file would be.
    void Esvaziar() {
        const QString banco = Banco();
        const QStringList tabelas = Arrumar();
        // The kept invoices, their authorizations and their events hang on sale ids, which start over.
        const QStringList existentes = FConexao->getConexao().tables();
        for (const QString& propria : {QStringLiteral("QUOR_NFE_XML"), QStringLiteral("QUOR_NFE_AUTORIZACAO"),
                                       QStringLiteral("QUOR_NFE_EVENTO")})
            if (existentes.contains(propria, Qt::CaseInsensitive))
                Sql(QStringLiteral("DELETE FROM ") + propria);
        if (banco == QLatin1String("Postgres")) {
            Sql(QStringLiteral("TRUNCATE ") + tabelas.join(QLatin1String(", ")) + QLatin1String(" RESTART IDENTITY"));
            return;
        }
        // Only the tables that a case used need their ids to start over: DDL is slow here.
        QStringList usadas;
        if (banco == QLatin1String("MySQL")) {
            for (const QVariantList& linha :
                 Linhas(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                       "DATABASE() AND AUTO_INCREMENT > 1")))
                usadas << linha.at(0).toString().toUpper();
            for (const QString& tabela : usadas)
                Sql(QStringLiteral("TRUNCATE TABLE ") + tabela);
            for (const QString& tabela : tabelas)
                if (!usadas.contains(tabela))
                    Sql(QStringLiteral("DELETE FROM ") + tabela);
            return;
        }
        // Firebird: each identity column has a generator of its own.
        for (const QVariantList& linha :
             Linhas(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$GENERATOR_NAME) FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$GENERATOR_NAME IS NOT NULL"))) {
            if (Valor(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(linha.at(1).toString())).toInt() > 0)
                usadas << linha.at(0).toString();
        }
        QSqlDatabase db = FConexao->getConexao();
        db.transaction();
        for (const QString& tabela : tabelas)
            Sql(QStringLiteral("DELETE FROM ") + tabela);
        db.commit();
        for (const QString& tabela : usadas)
            Sql(QStringLiteral("ALTER TABLE %1 ALTER COLUMN ID RESTART WITH 0").arg(tabela));
    }

    QTemporaryDir FPasta;
    std::unique_ptr<TFDataModuleConexao> FConexao;
};
