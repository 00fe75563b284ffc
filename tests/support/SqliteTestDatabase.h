#pragma once

// A new SQLite database with every table of the model, in a folder of its own,
// current on the calling thread: what the controller tests start each case with.
// Raw SQL checks what the controllers wrote.

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <vector>

#include "persistence/DataModuleConexao.h"
#include "persistence/Schema.h"
#include "support/DbFixture.h"
#include "util/QuorError.h"

class TSqliteTestDatabase {
public:
    TSqliteTestDatabase() {
        if (!FPasta.isValid())
            throw EQuorError(QStringLiteral("Pasta temporária indisponível"));
        DbFixture::EscreverArquivo(FPasta.path(), QStringLiteral("SQLite"), {QStringLiteral("Database=teste.sqlite")});
        FConexao = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, FPasta.path());
        FConexao->Conectar(QStringLiteral("SQLite"));
        TFDataModuleConexao::SetAtual(FConexao.get());
        // A throwaway file: no need to wait for the disk. Rollback still works.
        Sql(QStringLiteral("PRAGMA synchronous = OFF"));
        Sql(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        TSchema::CriarEsquema(*FConexao);
    }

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

private:
    QSqlQuery Executar(const QString& sql) {
        QSqlQuery query(FConexao->getConexao());
        if (!query.exec(sql))
            throw EQuorError(QStringLiteral("%1\n%2").arg(query.lastError().text(), sql));
        return query;
    }

    QTemporaryDir FPasta;
    std::unique_ptr<TFDataModuleConexao> FConexao;
};
