/*
 * Keeps the server's own state in four tables of the shared database: bound sessions, the session
 * and address that hold each sale, failure counts with lock times, and key-value facts.
 * EnsureTables creates any missing table. Each operation then runs its statements through
 * TStatement inside InTransaction, binding values by position. Callers pass times in as
 * milliseconds, so no clock is read here.
 */
#include "server/ServerStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <memory>

#include "persistence/DataModuleConexao.h"
#include "persistence/Transacao.h"
#include "util/QuorError.h"

namespace ServerStore {

namespace {

const QString kSessao = QStringLiteral("QUOR_SERVIDOR_SESSAO");
const QString kVenda = QStringLiteral("QUOR_SERVIDOR_VENDA");
const QString kInfo = QStringLiteral("QUOR_SERVIDOR_INFO");
const QString kTentativa = QStringLiteral("QUOR_SERVIDOR_TENTATIVA");

// Plain types that every supported kind reads the same way.
QStringList CreateStatements(const QString& table) {
    // Any name other than the three tested, including kInfo, gets the INFO table. The sale table
    // comes with a second statement for its index, run after the table is created.
    if (table == kSessao)
        return {QStringLiteral("CREATE TABLE QUOR_SERVIDOR_SESSAO (ID_SESSAO VARCHAR(64) NOT NULL PRIMARY KEY, "
                               "ID_NFCE_OPERADOR INTEGER NOT NULL, ULTIMO_ACESSO BIGINT NOT NULL)")};
    if (table == kVenda)
        return {QStringLiteral("CREATE TABLE QUOR_SERVIDOR_VENDA (ID_NFE_CABECALHO INTEGER NOT NULL PRIMARY KEY, "
                               "ID_SESSAO VARCHAR(64) NOT NULL, ENDERECO VARCHAR(64) NOT NULL, "
                               "INSERIDA BIGINT NOT NULL)"),
                QStringLiteral("CREATE INDEX QUOR_SERVIDOR_VENDA_SESSAO ON QUOR_SERVIDOR_VENDA (ID_SESSAO, ENDERECO)")};
    if (table == kTentativa)
        return {QStringLiteral("CREATE TABLE QUOR_SERVIDOR_TENTATIVA (CHAVE VARCHAR(160) NOT NULL PRIMARY KEY, "
                               "FALHAS INTEGER NOT NULL, BLOQUEADA_ATE BIGINT NOT NULL)")};
    return {QStringLiteral("CREATE TABLE QUOR_SERVIDOR_INFO (CHAVE VARCHAR(64) NOT NULL PRIMARY KEY, "
                           "VALOR VARCHAR(255))")};
}

// Passes the driver's error text and the statement to FalhaComando. Being noreturn, callers need
// no path after it.
[[noreturn]] void Fail(const QSqlQuery& query, const QString& sql) {
    FalhaComando(query.lastError().text(), sql);
}

// A statement of this module with its values bound in order, run. It is
// prepared once per connection, except on the drivers that must not keep a
// statement between calls (QIBASE holds its transaction, QODBC its cursor):
// there it lives as long as this object.
class TStatement {
public:
    // Construction runs the statement. The object exists only once the statement has executed,
    // since a prepare or exec failure goes to Fail.
    TStatement(TFDataModuleConexao& connection, const QString& sql, std::initializer_list<QVariant> values) {
        const QString driver = connection.getConexao().driverName();
        if (driver == QLatin1String("QIBASE") || driver == QLatin1String("QODBC")) {
            m_local = std::make_unique<QSqlQuery>(connection.getConexao());
            // Forward-only, so rows are read once, in order.
            m_local->setForwardOnly(true);
            if (!m_local->prepare(sql))
                Fail(*m_local, sql);
            m_query = m_local.get();
        } else {
            // The connection's cached prepared query for this SQL is reused, with values bound
            // afresh on each call.
            m_query = &connection.Preparada(sql);
        }
        int position = 0;
        // Values bind by zero-based position in the order of the "?" marks.
        for (const QVariant& value : values)
            m_query->bindValue(position++, value);
        if (!m_query->exec())
            Fail(*m_query, sql);
    }
    // finish releases the cached query's result so the next use starts clean; a local query simply
    // goes away with this object.
    ~TStatement() {
        if (!m_local)
            m_query->finish();
    }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // Rows must be read while this object lives, because the destructor finishes the query.
    QSqlQuery& Query() { return *m_query; }

private:
    std::unique_ptr<QSqlQuery> m_local;
    QSqlQuery* m_query = nullptr;
};

void Run(TFDataModuleConexao& connection, const QString& sql, std::initializer_list<QVariant> values) {
    TStatement statement(connection, sql, values);
}

// The first column of the first row.
QVariant RunScalar(TFDataModuleConexao& connection, const QString& sql, std::initializer_list<QVariant> values) {
    TStatement statement(connection, sql, values);
    // With no row, the result is an invalid QVariant; callers test isValid or isNull for the
    // absent case.
    return statement.Query().next() ? statement.Query().value(0) : QVariant();
}

// An absent session id is stored as the empty text: a null would not match "= ?".
QString Stored(const QString& text) {
    // Only a null text changes; an empty text that is not null is stored as it is.
    return text.isNull() ? QStringLiteral("") : text;
}

}  // namespace

bool TableExists(TFDataModuleConexao& connection, const QString& table) {
    QSqlQuery query(connection.getConexao());
    // WHERE 1 = 0 returns no rows, so only whether the statement runs matters. Any failure to run
    // counts as the table being absent.
    const bool exists = query.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 1 = 0").arg(table));
    query.finish();
    return exists;
}

void EnsureTables(TFDataModuleConexao& connection) {
    // Each table is checked on its own, so a partly created set gets only the missing ones.
    for (const QString& table : {kSessao, kVenda, kInfo, kTentativa}) {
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

// Each operation runs in a transaction of its own (or joins the caller's):
// the statements are prepared once per connection, and on Firebird a cached
// statement outside a transaction would keep reading its first snapshot and
// never commit its writes.
template <class Body>
auto InTransaction(TFDataModuleConexao& connection, Body&& body) {
    // Commit is reached only when the body returns; an exception skips it.
    TTransacao transaction(connection);
    // Bodies return a value so that InTransaction can pass it on; bodies with nothing to give
    // return true.
    auto result = body();
    transaction.Commit();
    return result;
}

void BindSession(TFDataModuleConexao& connection, const QString& sessionId, int operatorId, qint64 nowMs) {
    InTransaction(connection, [&] {
        // Deleting first makes a rebind of the same id replace the operator and time instead of
        // colliding on the primary key.
        Run(connection, QStringLiteral("DELETE FROM QUOR_SERVIDOR_SESSAO WHERE ID_SESSAO = ?"), {sessionId});
        Run(connection,
            QStringLiteral(
                "INSERT INTO QUOR_SERVIDOR_SESSAO (ID_SESSAO, ID_NFCE_OPERADOR, ULTIMO_ACESSO) VALUES (?, ?, ?)"),
            {sessionId, operatorId, nowMs});
        return true;
    });
}

std::optional<TBoundSession> TouchSession(TFDataModuleConexao& connection, const QString& sessionId, qint64 idleMs,
                                          qint64 nowMs) {
    // An empty id never reaches the database.
    if (sessionId.isEmpty())
        return std::nullopt;
    return InTransaction(connection, [&]() -> std::optional<TBoundSession> {
        TBoundSession bound;
        qint64 lastUse = 0;
        {
            // The operator's level is read with the binding, so a changed
            // level counts from the next check of the session.
            TStatement statement(connection,
                                 QStringLiteral("SELECT S.ID_NFCE_OPERADOR, S.ULTIMO_ACESSO, O.NIVEL_AUTORIZACAO "
                                                "FROM QUOR_SERVIDOR_SESSAO S LEFT JOIN NFCE_OPERADOR O "
                                                "ON O.ID = S.ID_NFCE_OPERADOR WHERE S.ID_SESSAO = ?"),
                                 {sessionId});
            if (!statement.Query().next())
                return std::nullopt;
            bound.OperatorId = statement.Query().value(0).toInt();
            lastUse = statement.Query().value(1).toLongLong();
            // Through the LEFT JOIN, a missing operator row leaves the level as the empty text.
            bound.Level = statement.Query().value(2).toString();
        }
        // Expiry needs strictly more than idleMs. With idleMs 1800000 and a last use at 1000, a
        // check at 1801000 still passes, and one at 1801001 deletes the row.
        if (nowMs - lastUse > idleMs) {
            Run(connection, QStringLiteral("DELETE FROM QUOR_SERVIDOR_SESSAO WHERE ID_SESSAO = ?"), {sessionId});
            return std::nullopt;
        }
        // Every accepted check moves the last use forward, so idle time counts from this call.
        Run(connection, QStringLiteral("UPDATE QUOR_SERVIDOR_SESSAO SET ULTIMO_ACESSO = ? WHERE ID_SESSAO = ?"),
            {nowMs, sessionId});
        return std::optional<TBoundSession>(bound);
    });
}

void RecordSale(TFDataModuleConexao& connection, int saleId, const QString& sessionId, const QString& address,
                qint64 nowMs) {
    InTransaction(connection, [&] {
        Run(connection,
            QStringLiteral("INSERT INTO QUOR_SERVIDOR_VENDA (ID_NFE_CABECALHO, ID_SESSAO, ENDERECO, INSERIDA) "
                           "VALUES (?, ?, ?, ?)"),
            {saleId, Stored(sessionId), Stored(address), nowMs});
        return true;
    });
}

int CurrentSale(TFDataModuleConexao& connection, const QString& sessionId, const QString& address) {
    const QVariant newest = InTransaction(connection, [&] {
        // Without a session, the sale is found by address among the sales stored with the empty
        // session id. With a session, the address is ignored.
        return sessionId.isEmpty()
                   ? RunScalar(connection,
                               QStringLiteral("SELECT MAX(ID_NFE_CABECALHO) FROM QUOR_SERVIDOR_VENDA "
                                              "WHERE ID_SESSAO = ? AND ENDERECO = ?"),
                               {Stored(QString()), Stored(address)})
                   : RunScalar(
                         connection,
                         QStringLiteral("SELECT MAX(ID_NFE_CABECALHO) FROM QUOR_SERVIDOR_VENDA WHERE ID_SESSAO = ?"),
                         {sessionId});
    });
    // No recorded sale gives 0.
    return newest.isNull() ? 0 : newest.toInt();
}

std::optional<TSaleHolder> SaleHolder(TFDataModuleConexao& connection, int saleId) {
    return InTransaction(connection, [&]() -> std::optional<TSaleHolder> {
        TStatement statement(
            connection,
            QStringLiteral("SELECT ID_SESSAO, ENDERECO FROM QUOR_SERVIDOR_VENDA WHERE ID_NFE_CABECALHO = ?"), {saleId});
        if (!statement.Query().next())
            return std::nullopt;
        // Values come back as stored, so an absent session or address reads as the empty text.
        return TSaleHolder{statement.Query().value(0).toString(), statement.Query().value(1).toString()};
    });
}

void MoveSale(TFDataModuleConexao& connection, int saleId, const QString& sessionId, const QString& address) {
    InTransaction(connection, [&] {
        Run(connection,
            QStringLiteral("UPDATE QUOR_SERVIDOR_VENDA SET ID_SESSAO = ?, ENDERECO = ? WHERE ID_NFE_CABECALHO = ?"),
            {Stored(sessionId), Stored(address), saleId});
        return true;
    });
}

bool Responds(TFDataModuleConexao& connection) {
    // Any failure to query the INFO table gives false.
    return TableExists(connection, kInfo);
}

qint64 LockedUntil(TFDataModuleConexao& connection, const QString& key) {
    const QVariant until = InTransaction(connection, [&] {
        return RunScalar(connection,
                         QStringLiteral("SELECT BLOQUEADA_ATE FROM QUOR_SERVIDOR_TENTATIVA WHERE CHAVE = ?"), {key});
    });
    // No row for the key means no lock, given as 0.
    return until.isValid() ? until.toLongLong() : 0;
}

int RecordFailure(TFDataModuleConexao& connection, const QString& key, qint64 nowMs,
                  const std::function<qint64(int)>& lockMsAfter) {
    return InTransaction(connection, [&] {
        int failures = 0;
        {
            TStatement statement(connection,
                                 QStringLiteral("SELECT FALHAS FROM QUOR_SERVIDOR_TENTATIVA WHERE CHAVE = ?"), {key});
            // No row means no earlier failures, so this call counts 1.
            if (statement.Query().next())
                failures = statement.Query().value(0).toInt();
        }
        ++failures;
        const qint64 lockMs = lockMsAfter(failures);
        // The callback sets the lock length from the count, and zero or less stores 0 (no lock).
        // With lockMsAfter(3) = 60000 and now 1000, the third failure stores 61000.
        const qint64 until = lockMs > 0 ? nowMs + lockMs : 0;
        // A count of 1 means no row existed, so it is inserted; later counts update it.
        if (failures == 1)
            Run(connection,
                QStringLiteral("INSERT INTO QUOR_SERVIDOR_TENTATIVA (CHAVE, FALHAS, BLOQUEADA_ATE) VALUES (?, ?, ?)"),
                {key, failures, until});
        else
            Run(connection,
                QStringLiteral("UPDATE QUOR_SERVIDOR_TENTATIVA SET FALHAS = ?, BLOQUEADA_ATE = ? WHERE CHAVE = ?"),
                {failures, until, key});
        return failures;
    });
}

void ClearFailures(TFDataModuleConexao& connection, const QString& key) {
    InTransaction(connection, [&] {
        // With the row gone, the next failure for this key starts again at 1.
        Run(connection, QStringLiteral("DELETE FROM QUOR_SERVIDOR_TENTATIVA WHERE CHAVE = ?"), {key});
        return true;
    });
}

std::optional<QString> Fact(TFDataModuleConexao& connection, const QString& key) {
    const QVariant value = InTransaction(connection, [&] {
        return RunScalar(connection, QStringLiteral("SELECT VALOR FROM QUOR_SERVIDOR_INFO WHERE CHAVE = ?"), {key});
    });
    // An absent key gives nullopt.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void SetFact(TFDataModuleConexao& connection, const QString& key, const QString& value) {
    InTransaction(connection, [&] {
        // Deleting before inserting makes this set-or-replace, so a repeated key never collides on
        // the primary key.
        Run(connection, QStringLiteral("DELETE FROM QUOR_SERVIDOR_INFO WHERE CHAVE = ?"), {key});
        Run(connection, QStringLiteral("INSERT INTO QUOR_SERVIDOR_INFO (CHAVE, VALOR) VALUES (?, ?)"), {key, value});
        return true;
    });
}

}  // namespace ServerStore
