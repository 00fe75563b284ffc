/*
 * Ties a database transaction to the lifetime of a guard, with nesting per connection. The
 * connection's FProfundidade counts live guards: only a guard built at depth zero begins, commits
 * or rolls back, and later guards join it with FExterna set. An inner guard destroyed without
 * Commit() records its connection in the thread-local t_condenada, and the outer Commit() then
 * rolls back and throws instead of committing.
 */
#include "persistence/Transacao.h"

#include <QSqlError>

#include "util/QuorError.h"

namespace {
// Set when an inner guard ends without Commit(); per connection through the depth.
thread_local const TFDataModuleConexao* t_condenada = nullptr;
}  // namespace

TTransacao::TTransacao(TFDataModuleConexao& pConexao) : FConexao(pConexao) {
    if (FConexao.FProfundidade > 0) {
        FExterna = true;
    } else {
        QSqlDatabase db = FConexao.getConexao();
        if (!db.isOpen())
            throw EQuorError(QStringLiteral("A conexão com o banco de dados não está aberta."));
        if (!db.transaction())
            throw EQuorError(QStringLiteral("Não foi possível iniciar a transação."), db.lastError().text());
        // A new outermost transaction clears a mark left by an earlier one on this connection, so
        // that mark cannot doom it.
        if (t_condenada == &FConexao)
            t_condenada = nullptr;
    }
    ++FConexao.FProfundidade;
}

TTransacao::~TTransacao() {
    // Depth drops first on every path, done or not, so the next guard on this connection sees the
    // right level.
    if (FConexao.FProfundidade > 0)
        --FConexao.FProfundidade;
    if (FConcluida)
        return;
    if (FExterna) {
        t_condenada = &FConexao;
        return;
    }
    QSqlDatabase db = FConexao.getConexao();
    if (db.isOpen())
        db.rollback();
    if (t_condenada == &FConexao)
        t_condenada = nullptr;
}

void TTransacao::Commit() {
    if (FConcluida)
        return;
    if (FExterna) {
        FConcluida = true;
        return;
    }
    QSqlDatabase db = FConexao.getConexao();
    if (t_condenada == &FConexao) {
        t_condenada = nullptr;
        db.rollback();
        FConcluida = true;
        throw EQuorError(QStringLiteral("A transação foi desfeita: uma etapa interna não foi concluída."));
    }
    if (!db.commit()) {
        const QString erro = db.lastError().text();
        db.rollback();
        FConcluida = true;
        throw EQuorError(QStringLiteral("Não foi possível gravar a transação."), erro);
    }
    FConcluida = true;
}
