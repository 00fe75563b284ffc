#include "server/HttpFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "controller/RestProtocol.h"
#include "server/ServerLog.h"
#include "util/QuorError.h"

namespace {

// The kernel holds this many connections that the event thread has not
// taken yet; a burst of tills reconnecting after a network blip fits.
constexpr int kListenBacklog = 1024;

// A stop waits this long for request bodies that are still arriving; calls
// already running are always waited for.
constexpr auto kStopGrace = std::chrono::seconds(3);

// Past a connection limit a client is still told why (503 with the
// envelope); this many more are closed on arrival, before any memory is spent
// on them.
int HardLimit(int limit) {
    return limit + std::max(8, limit / 8);
}

QString BusyMessage() {
    return QStringLiteral("Servidor ocupado; tente de novo.");
}

QString AddressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!address)
        return {};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

// Connections are many: let the process hold as many sockets as it may.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

// Named, not anonymous: the server class below, which has external linkage, holds them.
namespace HttpFrontParts {

// One TCP connection, for the limits: where it comes from and whether it was
// let in.
struct TPeer {
    QString Address;
    bool TurnedAway = false;
};

// One request, from its request line to its answer having left.
struct TExchange {
    enum class TPhase { Headers, Body, Working, Answered };

    MHD_Connection* Connection = nullptr;
    TPeer* Peer = nullptr;
    TPhase Phase = TPhase::Headers;
    QByteArray Target;  // as it stands in the request line: the front reads it raw
    QByteArray Method;
    QByteArray Origin;
    QByteArray FetchSite;
    QByteArray Body;
    bool TooLarge = false;
    bool Begun = false;       // its headers are in: a stop waits for it
    bool Dispatched = false;  // a worker has (or had) it
    QElapsedTimer Started;
    TRestResponse Answer;  // written by the worker before it resumes the connection
};

}  // namespace HttpFrontParts

using HttpFrontParts::TExchange;
using HttpFrontParts::TPeer;

class THttpFront::TServer {
public:
    explicit TServer(const TServerSettings& settings) : m_settings(settings), m_front(settings) {}

    ~TServer() { Shutdown(); }

    void Start(int listenSocket) {
        RaiseDescriptorLimit();
        for (int i = 0; i < m_settings.Workers; ++i)
            m_workers.emplace_back([this] { Work(); });
        const unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
        m_daemon = MHD_start_daemon(
            flags, 0, nullptr, nullptr, &TServer::Access, this, MHD_OPTION_LISTEN_SOCKET, listenSocket,
            MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(m_settings.IdleTimeoutSeconds),
            MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(HardLimit(m_settings.MaxConnections)),
            MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(HardLimit(m_settings.PerAddressLimit)),
            MHD_OPTION_URI_LOG_CALLBACK, &TServer::RequestLine, this, MHD_OPTION_NOTIFY_CONNECTION,
            &TServer::ConnectionEvent, this, MHD_OPTION_NOTIFY_COMPLETED, &TServer::Completed, this,
            MHD_OPTION_EXTERNAL_LOGGER, &TServer::LibraryLog, this, MHD_OPTION_END);
        if (!m_daemon) {
            StopWorkers();
            throw EQuorError(QStringLiteral("Não foi possível iniciar o servidor HTTP."));
        }
        m_running = true;
    }

    void Serve() {
        {
            std::unique_lock<std::mutex> lock(m_stopMutex);
            m_stopChanged.wait(lock, [this] { return m_stopRequested; });
        }
        // No new connection from here on; the ones held stay open until their requests are answered.
        const MHD_socket listener = MHD_quiesce_daemon(m_daemon);
        if (listener != MHD_INVALID_SOCKET)
            ::close(listener);
        const auto graceEnd = std::chrono::steady_clock::now() + kStopGrace;
        {
            std::unique_lock<std::mutex> lock(m_stopMutex);
            // Completed() notifies; the timed wait also covers the grace period running out.
            while (m_dispatched.load() > 0 || (m_begun.load() > 0 && std::chrono::steady_clock::now() < graceEnd))
                m_stopChanged.wait_for(lock, std::chrono::milliseconds(50));
        }
        Shutdown();
    }

    void RequestStop() {
        {
            const std::lock_guard<std::mutex> lock(m_stopMutex);
            m_stopRequested = true;
            m_stopping = true;
        }
        m_stopChanged.notify_all();
    }

    bool Running() const { return m_running; }
    bool StopRequested() {
        const std::lock_guard<std::mutex> lock(m_stopMutex);
        return m_stopRequested;
    }

private:
    // Closes every connection left (idle, trickling, past the grace) and ends the workers.
    void Shutdown() {
        if (m_daemon) {
            // Every dispatched request has been answered: none is suspended, as the library requires here.
            MHD_stop_daemon(m_daemon);
            m_daemon = nullptr;
        }
        StopWorkers();
        m_running = false;
    }

    void StopWorkers() {
        {
            const std::lock_guard<std::mutex> lock(m_queueMutex);
            m_workersEnd = true;
        }
        m_queueChanged.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
        m_workers.clear();
    }

    // --- the event thread ---------------------------------------------------

    static void ConnectionEvent(void* cls, MHD_Connection* connection, void** socketContext,
                                MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<TServer*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* peer = new TPeer;
            const MHD_ConnectionInfo* address = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            peer->Address = AddressText(address ? address->client_addr : nullptr);
            const int fromAddress = ++self->m_perAddress[peer->Address];
            ++self->m_open;
            peer->TurnedAway =
                self->m_open > self->m_settings.MaxConnections || fromAddress > self->m_settings.PerAddressLimit;
            // An answer leaves in more than one write: with Nagle's algorithm the
            // last one waits for the client's delayed acknowledgement.
            if (const MHD_ConnectionInfo* socket =
                    MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)) {
                const int on = 1;
                ::setsockopt(socket->connect_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            }
            *socketContext = peer;
            return;
        }
        auto* peer = static_cast<TPeer*>(*socketContext);
        if (!peer)
            return;
        --self->m_open;
        const auto counted = self->m_perAddress.find(peer->Address);
        if (counted != self->m_perAddress.end() && --counted->second <= 0)
            self->m_perAddress.erase(counted);
        delete peer;
        *socketContext = nullptr;
    }

    // The request line is in: from here the client has the read time-out, not the idle one.
    static void* RequestLine(void* cls, const char* uri, MHD_Connection* connection) {
        auto* self = static_cast<TServer*>(cls);
        auto* exchange = new TExchange;
        exchange->Connection = connection;
        exchange->Target = QByteArray(uri ? uri : "");
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT))
            exchange->Peer = static_cast<TPeer*>(info->socket_context);
        MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                                  static_cast<unsigned>(self->m_settings.ReadTimeoutSeconds));
        return exchange;
    }

    static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char* /*version*/, const char* uploadData, size_t* uploadSize, void** requestCls) {
        auto* self = static_cast<TServer*>(cls);
        auto* exchange = static_cast<TExchange*>(*requestCls);
        if (!exchange) {
            // The request-line callback always runs first; this is only a fallback.
            exchange = static_cast<TExchange*>(RequestLine(cls, url, connection));
            *requestCls = exchange;
        }
        switch (exchange->Phase) {
        case TExchange::TPhase::Headers:
            return self->Begin(*exchange, method);
        case TExchange::TPhase::Body:
            if (*uploadSize > 0) {
                self->Accumulate(*exchange, uploadData, *uploadSize);
                *uploadSize = 0;
                return MHD_YES;
            }
            return self->Dispatch(*exchange);
        case TExchange::TPhase::Working:
            return self->Reply(*exchange, exchange->Answer.Status, exchange->Answer.Body);
        case TExchange::TPhase::Answered:
            break;
        }
        return MHD_NO;
    }

    // The headers are in. What must not be read at all is refused here.
    MHD_Result Begin(TExchange& exchange, const char* method) {
        MHD_Connection* connection = exchange.Connection;
        exchange.Started.start();
        exchange.Method = QByteArray(method ? method : "");
        exchange.Begun = true;
        ++m_begun;
        if (ServerLog::Enabled(ServerLog::TLevel::Debug))
            ServerLog::Write(ServerLog::TLevel::Debug, QStringLiteral("begin %1 %2")
                                                           .arg(QString::fromLatin1(exchange.Method).left(10),
                                                                TRestFront::LogPath(exchange.Target)));
        if (exchange.Peer && exchange.Peer->TurnedAway)
            return Refuse(exchange, 503, BusyMessage());
        if (m_stopping)
            return Refuse(exchange, 503, QStringLiteral("Servidor parando; tente de novo."));
        if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING))
            return Refuse(exchange, 411,
                          QStringLiteral("Corpo em partes (chunked) não é aceito; envie Content-Length."));
        // The declared length is checked before any byte of the body is read, whatever the content type.
        if (const char* length =
                MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
            char* end = nullptr;
            errno = 0;
            const unsigned long long declared = std::strtoull(length, &end, 10);
            if (errno != 0 || end == length || declared > static_cast<unsigned long long>(m_settings.BodyLimit))
                return Refuse(exchange, 413,
                              QStringLiteral("Requisição recusada (HTTP 413): o corpo passa de %1 bytes.")
                                  .arg(m_settings.BodyLimit));
            // Declared is not sent: a liar gets no more memory than a modest body.
            exchange.Body.reserve(static_cast<qsizetype>(std::min<unsigned long long>(declared, 1 << 20)));
        }
        const char* origin = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Origin");
        const char* fetchSite = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Sec-Fetch-Site");
        exchange.Origin = QByteArray(origin ? origin : "");
        exchange.FetchSite = QByteArray(fetchSite ? fetchSite : "");
        exchange.Phase = TExchange::TPhase::Body;
        return MHD_YES;
    }

    void Accumulate(TExchange& exchange, const char* data, size_t size) {
        if (exchange.TooLarge)
            return;
        if (static_cast<qint64>(exchange.Body.size()) + static_cast<qint64>(size) > m_settings.BodyLimit) {
            exchange.TooLarge = true;
            exchange.Body.clear();
            exchange.Body.squeeze();
            return;
        }
        exchange.Body.append(data, static_cast<qsizetype>(size));
    }

    // The whole request is in: to a worker, or 503 when the queue is full.
    MHD_Result Dispatch(TExchange& exchange) {
        if (exchange.TooLarge)
            return Refuse(
                exchange, 413,
                QStringLiteral("Requisição recusada (HTTP 413): o corpo passa de %1 bytes.").arg(m_settings.BodyLimit));
        {
            const std::lock_guard<std::mutex> lock(m_queueMutex);
            if (m_queue.size() >= static_cast<std::size_t>(m_settings.QueueLimit) || m_workersEnd) {
                ServerLog::Warning(
                    QStringLiteral("HTTP: %1 calls waiting for a worker; answering 503.").arg(m_queue.size()));
            } else {
                // Suspended before any worker can see it: the worker's resume always finds it suspended.
                MHD_suspend_connection(exchange.Connection);
                exchange.Phase = TExchange::TPhase::Working;
                exchange.Dispatched = true;
                ++m_dispatched;
                m_queue.push_back(&exchange);
                m_queueChanged.notify_one();
                return MHD_YES;
            }
        }
        return Refuse(exchange, 503, BusyMessage());
    }

    MHD_Result Refuse(TExchange& exchange, int status, const QString& message) {
        return Reply(exchange, status, RestProtocol::WriteErrorAnswer(message));
    }

    MHD_Result Reply(TExchange& exchange, int status, const QByteArray& body) {
        exchange.Phase = TExchange::TPhase::Answered;
        auto* content = new QByteArray(body);
        MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
            static_cast<size_t>(content->size()), content->data(),
            [](void* cls) { delete static_cast<QByteArray*>(cls); }, content);
        if (!response) {
            delete content;
            return MHD_NO;
        }
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/json; charset=utf-8");
        // A stopping server takes no further request on this connection.
        if (m_stopping || status == 503)
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        MHD_set_connection_option(exchange.Connection, MHD_CONNECTION_OPTION_TIMEOUT,
                                  static_cast<unsigned>(m_settings.WriteTimeoutSeconds));
        const MHD_Result queued = MHD_queue_response(exchange.Connection, static_cast<unsigned>(status), response);
        MHD_destroy_response(response);
        if (ServerLog::Enabled(ServerLog::TLevel::Info))
            ServerLog::Info(QStringLiteral("%1 %2 %3 %4 %5 ms")
                                .arg(exchange.Peer ? exchange.Peer->Address : QString(),
                                     QString::fromLatin1(exchange.Method).left(10),
                                     TRestFront::LogPath(exchange.Target))
                                .arg(status)
                                .arg(exchange.Started.isValid() ? exchange.Started.elapsed() : -1));
        return queued;
    }

    static void Completed(void* cls, MHD_Connection* connection, void** requestCls, MHD_RequestTerminationCode code) {
        auto* self = static_cast<TServer*>(cls);
        auto* exchange = static_cast<TExchange*>(*requestCls);
        if (!exchange)
            return;
        *requestCls = nullptr;
        // Kept alive: the next request may take its time to come.
        if (code == MHD_REQUEST_TERMINATED_COMPLETED_OK)
            MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                                      static_cast<unsigned>(self->m_settings.IdleTimeoutSeconds));
        if (exchange->Begun)
            --self->m_begun;
        if (exchange->Dispatched)
            --self->m_dispatched;
        delete exchange;
        if (self->m_stopping)
            self->m_stopChanged.notify_all();
    }

    static void LibraryLog(void* /*cls*/, const char* format, va_list arguments) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        if (ServerLog::Enabled(ServerLog::TLevel::Debug))
            ServerLog::Write(ServerLog::TLevel::Debug,
                             QStringLiteral("HTTP: %1").arg(QString::fromLocal8Bit(text).trimmed()));
    }

    // --- the workers --------------------------------------------------------

    void Work() {
        TWorkerScope scope(m_settings);
        for (;;) {
            TExchange* exchange = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_queueMutex);
                m_queueChanged.wait(lock, [this] { return m_workersEnd || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                exchange = m_queue.front();
                m_queue.pop_front();
            }
            const TRestRequest request{exchange->Method, exchange->Target,
                                       exchange->Body,   exchange->Peer ? exchange->Peer->Address : QString(),
                                       exchange->Origin, exchange->FetchSite};
            try {
                exchange->Answer = m_front.Handle(request);
            } catch (const std::exception& error) {
                ServerLog::Error(QStringLiteral("HTTP: a call failed outside the front: %1").arg(error.what()));
                exchange->Answer = {500,
                                    RestProtocol::WriteErrorAnswer(QStringLiteral("Requisição recusada (HTTP 500)."))};
            } catch (...) {
                ServerLog::Error(QStringLiteral("HTTP: a call failed outside the front."));
                exchange->Answer = {500,
                                    RestProtocol::WriteErrorAnswer(QStringLiteral("Requisição recusada (HTTP 500)."))};
            }
            // The event thread calls Access() again for this request and sends the answer.
            MHD_resume_connection(exchange->Connection);
        }
    }

    const TServerSettings m_settings;
    TRestFront m_front;
    MHD_Daemon* m_daemon = nullptr;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_stopping = false;

    // Only the event thread touches these.
    int m_open = 0;
    std::unordered_map<QString, int> m_perAddress;

    std::mutex m_stopMutex;
    std::condition_variable m_stopChanged;
    bool m_stopRequested = false;
    std::atomic<int> m_begun = 0;       // requests with their headers in and no answer sent yet
    std::atomic<int> m_dispatched = 0;  // of those, the ones a worker took

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<TExchange*> m_queue;
    bool m_workersEnd = false;
    std::vector<std::thread> m_workers;
};

THttpFront::THttpFront(const TServerSettings& settings)
    : m_settings(settings), m_server(std::make_unique<TServer>(settings)) {}

THttpFront::~THttpFront() {
    m_server.reset();
    if (m_listenSocket >= 0)
        ::close(m_listenSocket);
}

void THttpFront::Bind() {
    const QString where =
        m_settings.Port == 0 ? m_settings.Bind : QStringLiteral("%1:%2").arg(m_settings.Bind).arg(m_settings.Port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const QByteArray host = m_settings.Bind.toUtf8();
    const QByteArray port = QByteArray::number(m_settings.Port);
    if (getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0 || !found)
        throw EQuorError(QStringLiteral("Não foi possível escutar em %1.").arg(where));
    int listener = -1;
    for (const addrinfo* address = found; address && listener < 0; address = address->ai_next) {
        listener =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->ai_protocol);
        if (listener < 0)
            continue;
        const int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(listener, address->ai_addr, address->ai_addrlen) != 0 || ::listen(listener, kListenBacklog) != 0) {
            ::close(listener);
            listener = -1;
        }
    }
    freeaddrinfo(found);
    if (listener < 0)
        throw EQuorError(QStringLiteral("Não foi possível escutar em %1.").arg(where));
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length);
    m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                               : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    m_listenSocket = listener;
}

void THttpFront::Run() {
    if (m_server->StopRequested())
        return;
    if (m_listenSocket < 0)
        throw EQuorError(QStringLiteral("O servidor HTTP não escuta em nenhum endereço."));
    m_server->Start(m_listenSocket);
    // The library owns the socket now, and gives it back when it stops taking connections.
    m_listenSocket = -1;
    m_server->Serve();
}

void THttpFront::Stop() {
    m_server->RequestStop();
}

bool THttpFront::Running() const {
    return m_server->Running();
}
