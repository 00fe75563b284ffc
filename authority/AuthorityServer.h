#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <thread>

#include "authority/AuthorityCertificates.h"

class TAuthority;
namespace httplib {
class Server;
class SSLServer;
}  // namespace httplib

// The local authority on the network, loopback only: the web services over
// HTTPS with mutual TLS (TLS 1.2, as the states' services; a client must show
// a certificate issued by the authority's CA, or the handshake fails), and a
// plain-HTTP control listener for the switches of tests and demonstrations:
//
//   POST /control  down=N        for N seconds, every request's connection is
//                                closed without an answer (after the TLS
//                                handshake, when the request has arrived)
//                  slow=N        every answer waits N seconds first
//                  async=0|1     every batch answered by receipt (103)
//                  reject=CODE   the next document that passes the checks is
//                                denied (110, 301, 302) or rejected with CODE
//                  lose-answer=1 the next authorization or event is recorded,
//                                its answer never sent (the connection closes)
//                  cancel-deadline=MIN  a document may be cancelled up to MIN
//                                minutes after its authorization (501 after)
//                  late-cancel=0|1  past the deadline a cancellation is
//                                registered late (155) instead of refused
//                  reset=1       forgets every document, event and switch
//                  (form or query parameters; answers the switches as JSON)
//   GET /state     the documents it knows, as JSON
class TAuthorityServer {
public:
    struct TSettings {
        QString Host = QStringLiteral("127.0.0.1");
        int Port = 8443;         // 0: any free port
        int ControlPort = 8444;  // 0: any free port
    };

    TAuthorityServer(TAuthority& pAuthority, const AuthorityCertificates::TFiles& pFiles, const TSettings& pSettings);
    ~TAuthorityServer();
    TAuthorityServer(const TAuthorityServer&) = delete;
    TAuthorityServer& operator=(const TAuthorityServer&) = delete;

    // Binds both listeners and serves them on threads of their own. Throws
    // EQuorError when the certificates cannot be loaded or a port is taken.
    void Start();
    // Stops both, answering no more; the requests under way end first.
    void Stop();

    int Port() const { return m_port; }
    int ControlPort() const { return m_controlPort; }

private:
    void Route();
    bool Unavailable() const;
    // Waits out the slow switch; false when the server is stopping.
    bool WaitSlow() const;

    TAuthority& m_authority;
    AuthorityCertificates::TFiles m_files;
    TSettings m_settings;
    std::unique_ptr<httplib::SSLServer> m_https;
    std::unique_ptr<httplib::Server> m_control;
    std::thread m_httpsThread;
    std::thread m_controlThread;
    int m_port = 0;
    int m_controlPort = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_downUntil{0};  // ms since the epoch of the steady clock
    std::atomic<int> m_slowSeconds{0};
    // Seconds of outage that start when the next lost answer is dropped (lose-then-down).
    std::atomic<int> m_downAfterLoss{0};
};
