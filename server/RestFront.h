#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "controller/ControllerRegistry.h"
#include "server/ServerSettings.h"

class TFDataModuleConexao;
struct TAccess;
namespace RestFrontAux {
struct TCaller;
}

// One HTTP request as the front needs it; the HTTP layer fills it.
struct TRestRequest {
    QByteArray Method;
    QByteArray Target;  // as it stands in the request line
    QByteArray Body;
    QString Address;  // the client's IP address
    // What a browser says about where the request comes from: the "Origin"
    // and "Sec-Fetch-Site" headers, empty when absent. The till sends neither.
    QByteArray Origin;
    QByteArray FetchSite;
};

struct TRestResponse {
    int Status = 200;
    QByteArray Body;
};

// The protocol side of the server: a request in, the envelope out. It looks
// the controller and the operation up among the registered ones (names are
// never used to build anything), types the URL's texts to the operation's
// signature, checks the session, runs the call on the calling worker with its
// own connection, and records what later requests need (the operator's
// session, the caller's sale) in the database.
//
// Failures of a call answer 200 with ["ERRO", message], as the client
// expects; only a request that names no call at all gets a 4xx, still with the
// envelope.
class TRestFront {
public:
    explicit TRestFront(const TServerSettings& settings);

    // Runs on a worker thread that holds a TWorkerScope.
    TRestResponse Handle(const TRestRequest& request) const;

    // What the access log shows of a target: the path up to the kind, the
    // session id masked (it works as a password) and no parameter segment
    // (a login's password travels there).
    static QString LogPath(const QByteArray& target);

    // The texts of a URL's parameter segment typed to the operation's
    // signature; with a body, the body is the first argument. A missing
    // trailing text is read as empty (an empty argument leaves nothing in the
    // URL); pieces past the last argument, when that is a text, are its own "|"
    // put back (the product lookup reads "15|x" as one text). Throws EQuorError
    // for texts that do not fit the signature.
    static TParametros TypedArguments(const QString& method, const TAssinatura& signature, QStringList texts, TVO* body,
                                      bool withBody);

private:
    // Who makes the call: the session's operator and role, checked against
    // the database at most every few seconds. Throws EQuorError for a session
    // that must be bound and is not.
    RestFrontAux::TCaller Caller(TFDataModuleConexao& connection, const QString& sessionId,
                                 const TAccess& access) const;

    TServerSettings m_settings;
};

// The state of one worker thread, for its lifetime: its own connection, its
// call context (two tiers, its own error box, the caller's sale) and the row
// cap of its list reads. The dispatch slots are per thread already.
class TWorkerScope {
public:
    explicit TWorkerScope(const TServerSettings& settings);
    ~TWorkerScope();
    TWorkerScope(const TWorkerScope&) = delete;
    TWorkerScope& operator=(const TWorkerScope&) = delete;

    struct TState;

private:
    std::unique_ptr<TState> m_state;
};
