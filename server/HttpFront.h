#pragma once

#include <QString>
#include <atomic>
#include <memory>

#include "server/RestFront.h"
#include "server/ServerSettings.h"

namespace httplib {
class Server;
}

// The HTTP side of quor-server: cpp-httplib on a fixed pool of workers, each
// with its own connection and call context (TWorkerScope). It applies the
// limits (body size, time-outs, keep-alive, connections at once), refuses
// chunked request bodies, hands every request to the REST front and writes
// the access log.
class THttpFront {
public:
    explicit THttpFront(const TServerSettings& settings);
    ~THttpFront();
    THttpFront(const THttpFront&) = delete;
    THttpFront& operator=(const THttpFront&) = delete;

    // Binds the address and port (port 0: any free one). Throws EQuorError.
    void Bind();
    int Port() const { return m_port; }
    // Serves until Stop(); requests in flight finish, then the workers close
    // their connections.
    void Run();
    // Safe from any thread. Asked before Run() starts listening, Run() does not
    // serve; asked while it starts, it may not take: call again while Running().
    void Stop();
    bool Running() const;

private:
    TServerSettings m_settings;
    TRestFront m_front;
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::atomic<bool> m_stopRequested = false;
};
