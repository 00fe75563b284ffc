#pragma once

#include <QString>
#include <functional>
#include <optional>

class TFDataModuleConexao;

// The server's own tables. Everything that must outlive a request lives
// here, never in server memory, so that several server processes over one
// database serve the same tills interchangeably:
//   QUOR_SERVIDOR_SESSAO  a session id bound to the operator who logged in with it
//   QUOR_SERVIDOR_VENDA   every sale header inserted through the server, with the
//                         session id and the client address it came from
//   QUOR_SERVIDOR_INFO    facts about the database (the demo seed's mark)
//   QUOR_SERVIDOR_TENTATIVA  failed logins by login and by address, and the
//                         time until which each is locked out
// Times are milliseconds since the Unix epoch, which every kind stores alike.
namespace ServerStore {

// Creates the tables that are missing; tolerates another process doing the same.
void EnsureTables(TFDataModuleConexao& connection);
// Whether a table exists on the connection (a query on it succeeds).
bool TableExists(TFDataModuleConexao& connection, const QString& table);

// Binds the session id to the operator, replacing any earlier binding.
void BindSession(TFDataModuleConexao& connection, const QString& sessionId, int operatorId, qint64 nowMs);
struct TBoundSession {
    int OperatorId = 0;
    QString Level;  // the operator's authorization level, empty for an operator that is gone
};
// The operator of a session that is bound and was used within idleMs; the
// use is recorded. An expired session is removed. None for any other id.
std::optional<TBoundSession> TouchSession(TFDataModuleConexao& connection, const QString& sessionId, qint64 idleMs,
                                          qint64 nowMs);

// Records a sale header inserted by a caller.
void RecordSale(TFDataModuleConexao& connection, int saleId, const QString& sessionId, const QString& address,
                qint64 nowMs);
// The newest header inserted under the session id; with an empty session id,
// the newest inserted without one from the address. 0 when there is none.
int CurrentSale(TFDataModuleConexao& connection, const QString& sessionId, const QString& address);
// Who holds a sale: the session id and address under which its header was
// inserted (or to which it was taken back); none for a sale that did not come
// through the server.
struct TSaleHolder {
    QString SessionId;
    QString Address;
};
std::optional<TSaleHolder> SaleHolder(TFDataModuleConexao& connection, int saleId);
// Makes the sale the current sale of another session and address (a till that
// started again with a new session id takes its open sale back).
void MoveSale(TFDataModuleConexao& connection, int saleId, const QString& sessionId, const QString& address);

// Failed password checks under a key ("login:…", "endereco:…"): the time until
// which the key is locked (0 when it is not), a failure recorded (the count
// after it; lockMsAfter gives the lock for that count) and the count cleared.
qint64 LockedUntil(TFDataModuleConexao& connection, const QString& key);
int RecordFailure(TFDataModuleConexao& connection, const QString& key, qint64 nowMs,
                  const std::function<qint64(int)>& lockMsAfter);
void ClearFailures(TFDataModuleConexao& connection, const QString& key);

// Whether the connection still answers: a query on one of these tables runs.
bool Responds(TFDataModuleConexao& connection);

std::optional<QString> Fact(TFDataModuleConexao& connection, const QString& key);
void SetFact(TFDataModuleConexao& connection, const QString& key, const QString& value);

}  // namespace ServerStore
