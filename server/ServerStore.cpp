#include "server/ServerStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "persistence/DataModuleConexao.h"
#include "persistence/Transacao.h"
#include "util/QuorError.h"

namespace ServerStore {

namespace {

const QString kSessao = QStringLiteral("QUOR_SERVIDOR_SESSAO");
const QString kVenda = QStringLiteral("QUOR_SERVIDOR_VENDA");
const QString kInfo = QStringLiteral("QUOR_SERVIDOR_INFO");

// Plain types that every supported kind reads the same way.
QStringList CreateStatements(const QString& table) {
    if (table == kSessao)
        return {QStringLiteral("CREATE TABLE QUOR_SERVIDOR_SESSAO (ID_SESSAO VARCHAR(64) NOT NULL PRIMARY KEY, "
                               "ID_NFCE_OPERADOR INTEGER NOT NULL, ULTIMO_ACESSO BIGINT NOT NULL)")};
    if (table == kVenda)
        return {QStringLiteral("CREATE TABLE QUOR_SERVIDOR_VENDA (ID_NFE_CABECALHO INTEGER NOT NULL PRIMARY KEY, "
                               "ID_SESSAO VARCHAR(64) NOT NULL, ENDERECO VARCHAR(64) NOT NULL, "
                               "INSERIDA BIGINT NOT NULL)"),
                QStringLiteral("CREATE INDEX QUOR_SERVIDOR_VENDA_SESSAO ON QUOR_SERVIDOR_VENDA (ID_SESSAO, ENDERECO)")};
    return {QStringLiteral("CREATE TABLE QUOR_SERVIDOR_INFO (CHAVE VARCHAR(64) NOT NULL PRIMARY KEY, "
                           "VALOR VARCHAR(255))")};
}

[[noreturn]] void Fail(const QSqlQuery& query, const QString& sql) {
    throw EQuorError(QStringLiteral("Erro no banco de dados do servidor: %1\nComando: %2")
                         .arg(query.lastError().text(), sql));
}

// A statement of this module, prepared once per connection, with its values bound in order.
QSqlQuery& Run(TFDataModuleConexao& connection, const QString& sql, std::initializer_list<QVariant> values) {
    QSqlQuery& query = connection.Preparada(sql);
    int position = 0;
    for (const QVariant& value : values)
        query.bindValue(position++, value);
    if (!query.exec())
        Fail(query, sql);
    return query;
}

// The first column of the first row, then the statement is released.
QVariant RunScalar(TFDataModuleConexao& connection, const QString& sql, std::initializer_list<QVariant> values) {
    QSqlQuery& query = Run(connection, sql, values);
    QVariant value;
    if (query.next())
        value = query.value(0);
    query.finish();
    return value;
}

// An absent session id is stored as the empty text: a null would not match "= ?".
QString Stored(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

bool TableExists(TFDataModuleConexao& connection, const QString& table) {
    QSqlQuery query(connection.getConexao());
    const bool exists = query.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 1 = 0").arg(table));
    query.finish();
    return exists;
}

void EnsureTables(TFDataModuleConexao& connection) {
    for (const QString& table : {kSessao, kVenda, kInfo}) {
        if (TableExists(connection, table))
            continue;
        for (const QString& sql : CreateStatements(table)) {
            QSqlQuery query(connection.getConexao());
            // Another process may have created it meanwhile.
            if (!query.exec(sql) && !TableExists(connection, table))
                Fail(query, sql);
        }
    }
}

void BindSession(TFDataModuleConexao& connection, const QString& sessionId, int operatorId, qint64 nowMs) {
    TTransacao transaction(connection);
    Run(connection, QStringLiteral("DELETE FROM QUOR_SERVIDOR_SESSAO WHERE ID_SESSAO = ?"), {sessionId});
    Run(connection,
        QStringLiteral("INSERT INTO QUOR_SERVIDOR_SESSAO (ID_SESSAO, ID_NFCE_OPERADOR, ULTIMO_ACESSO) VALUES (?, ?, ?)"),
        {sessionId, operatorId, nowMs});
    transaction.Commit();
}

std::optional<int> TouchSession(TFDataModuleConexao& connection, const QString& sessionId, qint64 idleMs,
                                qint64 nowMs) {
    if (sessionId.isEmpty())
        return std::nullopt;
    QSqlQuery& query =
        Run(connection, QStringLiteral("SELECT ID_NFCE_OPERADOR, ULTIMO_ACESSO FROM QUOR_SERVIDOR_SESSAO WHERE ID_SESSAO = ?"),
            {sessionId});
    if (!query.next()) {
        query.finish();
        return std::nullopt;
    }
    const int operatorId = query.value(0).toInt();
    const qint64 lastUse = query.value(1).toLongLong();
    query.finish();
    if (nowMs - lastUse > idleMs) {
        Run(connection, QStringLiteral("DELETE FROM QUOR_SERVIDOR_SESSAO WHERE ID_SESSAO = ?"), {sessionId});
        return std::nullopt;
    }
    Run(connection, QStringLiteral("UPDATE QUOR_SERVIDOR_SESSAO SET ULTIMO_ACESSO = ? WHERE ID_SESSAO = ?"),
        {nowMs, sessionId});
    return operatorId;
}

void RecordSale(TFDataModuleConexao& connection, int saleId, const QString& sessionId, const QString& address,
                qint64 nowMs) {
    Run(connection,
        QStringLiteral("INSERT INTO QUOR_SERVIDOR_VENDA (ID_NFE_CABECALHO, ID_SESSAO, ENDERECO, INSERIDA) "
                       "VALUES (?, ?, ?, ?)"),
        {saleId, Stored(sessionId), Stored(address), nowMs});
}

int CurrentSale(TFDataModuleConexao& connection, const QString& sessionId, const QString& address) {
    const QVariant newest =
        sessionId.isEmpty()
            ? RunScalar(connection,
                        QStringLiteral("SELECT MAX(ID_NFE_CABECALHO) FROM QUOR_SERVIDOR_VENDA "
                                       "WHERE ID_SESSAO = ? AND ENDERECO = ?"),
                        {Stored(QString()), Stored(address)})
            : RunScalar(connection,
                        QStringLiteral("SELECT MAX(ID_NFE_CABECALHO) FROM QUOR_SERVIDOR_VENDA WHERE ID_SESSAO = ?"),
                        {sessionId});
    return newest.isNull() ? 0 : newest.toInt();
}

std::optional<QString> Fact(TFDataModuleConexao& connection, const QString& key) {
    const QVariant value =
        RunScalar(connection, QStringLiteral("SELECT VALOR FROM QUOR_SERVIDOR_INFO WHERE CHAVE = ?"), {key});
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void SetFact(TFDataModuleConexao& connection, const QString& key, const QString& value) {
    Run(connection, QStringLiteral("DELETE FROM QUOR_SERVIDOR_INFO WHERE CHAVE = ?"), {key});
    Run(connection, QStringLiteral("INSERT INTO QUOR_SERVIDOR_INFO (CHAVE, VALOR) VALUES (?, ?)"), {key, value});
}

} // namespace ServerStore
