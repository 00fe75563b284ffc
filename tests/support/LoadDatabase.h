#pragma once

// A fresh demo database for a test run: the sale tables emptied and the demo
// data stored, as a fresh quor-server database has it. For programs that link
// the server's library (the server tests, the load test and the benchmarks).

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "fiscal/Contingency.h"
#include "fiscal/NfeXml.h"
#include "fiscal/Voiding.h"
#include "model/CfopVO.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/EmpresaVO.h"
#include "model/NfceCaixaVO.h"
#include "model/NfceConfiguracaoVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfceOperadorVO.h"
#include "model/NfceTipoPagamentoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "model/NfeDestinatarioVO.h"
#include "model/NfeDetalheImpostoIcmsVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/NfeNumeroVO.h"
#include "model/ProdutoVO.h"
#include "model/UnidadeProdutoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Schema.h"
#include "server/DemoSeed.h"
#include "server/ServerStore.h"
#include "support/DbFixture.h"
#include "util/QuorError.h"

namespace LoadDatabase {

// Every table that the demo data and the sales use, children before their parents.
inline QStringList Tables() {
    return {TNfeFormaPagamentoVO::StaticClassInfo().TableName(),
            TNfeDetalheImpostoIcmsVO::StaticClassInfo().TableName(),
            TNfeDetalheVO::StaticClassInfo().TableName(),
            TNfeDestinatarioVO::StaticClassInfo().TableName(),
            TNfeCabecalhoVO::StaticClassInfo().TableName(),
            TNfeNumeroVO::StaticClassInfo().TableName(),
            TProdutoVO::StaticClassInfo().TableName(),
            TUnidadeProdutoVO::StaticClassInfo().TableName(),
            TNfceTipoPagamentoVO::StaticClassInfo().TableName(),
            TNfceMovimentoVO::StaticClassInfo().TableName(),
            TNfceConfiguracaoVO::StaticClassInfo().TableName(),
            TNfceOperadorVO::StaticClassInfo().TableName(),
            TNfceCaixaVO::StaticClassInfo().TableName(),
            TCfopVO::StaticClassInfo().TableName(),
            TEmpresaEnderecoVO::StaticClassInfo().TableName(),
            TNfeConfiguracaoVO::StaticClassInfo().TableName(),
            TEmpresaVO::StaticClassInfo().TableName(),
            QStringLiteral("QUOR_SERVIDOR_SESSAO"),
            QStringLiteral("QUOR_SERVIDOR_VENDA"),
            QStringLiteral("QUOR_SERVIDOR_INFO"),
            QStringLiteral("QUOR_SERVIDOR_TENTATIVA"),
            QStringLiteral("QUOR_NFE_XML"),
            QStringLiteral("QUOR_NFE_AUTORIZACAO"),
            QStringLiteral("QUOR_NFE_EVENTO"),
            QString::fromLatin1(Contingency::kSupersededTable),
            QString::fromLatin1(Voiding::kTable)};
}

// Empties the tables and stores the demo data, its certificate made in
// certificateFolder; gives the demo operator's password.
inline QString Reset(TFDataModuleConexao& connection, const QString& certificateFolder) {
    ServerStore::EnsureTables(connection);
    NfeXml::CriarTabelaGuardadas(connection);
    Contingency::CreateTable(connection);
    Voiding::CreateTable(connection);
    for (const QString& table : Tables()) {
        QSqlQuery query(connection.getConexao());
        if (!query.exec(QStringLiteral("DELETE FROM ") + table))
            throw EQuorError(query.lastError().text());
    }
    return DemoSeed::Seed(connection, certificateFolder);
}

// A throwaway demo database on the PostgreSQL that QUOR_TEST_PG_* names, for
// the benchmarks: the parameter file in a folder of its own, the schema as
// this build makes it (indexes included), the demo data, and anything the
// caller adds on the same connection. Throws EQuorError when no PostgreSQL is set.
struct TPostgresDemo {
    explicit TPostgresDemo(const std::function<void(TFDataModuleConexao&)>& prepare = {}) {
        const QString kind = QStringLiteral("Postgres");
        DbFixture::EscreverArquivo(Folder.path(), kind, DbFixture::LinhasParametros(kind));
        TFDataModuleConexao connection(TFDataModuleConexao::TCriacao::SemConexao, Folder.path());
        connection.Conectar(kind);
        TSchema::CriarEsquema(connection);
        Password = Reset(connection, Folder.path());
        if (prepare)
            prepare(connection);
    }
    // The options that point a quor-server at it.
    QStringList ServerOptions() const {
        return {QStringLiteral("--database"), QStringLiteral("Postgres"), QStringLiteral("--database-params"),
                QDir(Folder.path()).filePath(TFDataModuleConexao::ArquivoParametros("Postgres"))};
    }

    QTemporaryDir Folder;
    QString Password;  // the demo operator's
};

}  // namespace LoadDatabase
