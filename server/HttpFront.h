#pragma once

#include <QString>
#include <memory>

#include "server/RestFront.h"
#include "server/ServerSettings.h"

// The HTTP side of quor-server. One event thread (libmicrohttpd, epoll) holds
// every connection and reads each request whole; only then does the request
// go to one of a fixed pool of workers, each with its own connection and call
// context (TWorkerScope), and the answer goes back to the event thread to be
// sent. A connection that waits, trickles or reads its answer slowly costs a
// socket and a little memory, never a worker.
//
// It applies the limits (body size whatever the content type, time-outs,
// connections at once and per address, calls waiting for a worker), refuses
// chunked request bodies, hands every request to the REST front and writes
// the access log. Every refusal of its own carries the envelope.
class THttpFront {
public:
    explicit THttpFront(const TServerSettings& settings);
    ~THttpFront();
    THttpFront(const THttpFront&) = delete;
    THttpFront& operator=(const THttpFront&) = delete;

    // Binds the address and port (port 0: any free one) and listens. Throws EQuorError.
    void Bind();
    int Port() const { return m_port; }
    // Serves until Stop(): then no new connection is taken, the requests under
    // way are answered, and every other connection is closed. Throws
    // EQuorError when the server cannot start.
    void Run();
    // Safe from any thread, any number of times. Asked before Run(), Run()
    // does not serve.
    void Stop();
    bool Running() const;

    class TServer;

private:
    TServerSettings m_settings;
    std::unique_ptr<TServer> m_server;
    int m_listenSocket = -1;
    int m_port = 0;
};
