#include "server/HttpFront.h"

#include <httplib.h>

#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "controller/RestProtocol.h"
#include "server/ServerLog.h"
#include "util/QuorError.h"

namespace {

// Set on a thread that only turns a connection away (too many at once).
thread_local bool t_turningAway = false;
// When the worker began the request that it is serving, for the access log.
thread_local QElapsedTimer t_started;

// cpp-httplib's task queue, with workers that each hold a TWorkerScope for
// their lifetime. Past the connection limit, a connection is answered 503 by
// a short-lived thread instead of waiting in an unbounded queue.
class TWorkerPool final : public httplib::TaskQueue {
public:
    TWorkerPool(const TServerSettings& settings) : m_settings(settings) {
        m_maxPending = static_cast<std::size_t>(std::max(0, settings.MaxConnections - settings.Workers));
        for (int i = 0; i < settings.Workers; ++i)
            m_threads.emplace_back([this] { Work(); });
    }

    ~TWorkerPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_busy + m_pending.size() < static_cast<std::size_t>(m_settings.Workers) + m_maxPending) {
                m_pending.push_back(std::move(fn));
                m_wake.notify_one();
                return;
            }
            ++m_turningAway;
        }
        std::thread([this, fn = std::move(fn)] {
            t_turningAway = true;
            fn();
            const std::lock_guard<std::mutex> lock(m_mutex);
            --m_turningAway;
            m_wake.notify_all();
        }).detach();
    }

    void shutdown() override {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_stopping && m_threads.empty())
                return;
            m_stopping = true;
            m_wake.notify_all();
        }
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_turningAway == 0; });
    }

private:
    void Work() {
        TWorkerScope scope(m_settings);
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
                // Connections accepted before the stop are still served.
                if (m_pending.empty())
                    return;
                task = std::move(m_pending.front());
                m_pending.pop_front();
                ++m_busy;
            }
            task();
            const std::lock_guard<std::mutex> lock(m_mutex);
            --m_busy;
        }
    }

    const TServerSettings m_settings;
    std::size_t m_maxPending = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_pending;
    std::vector<std::thread> m_threads;
    std::size_t m_busy = 0;
    int m_turningAway = 0;
    bool m_stopping = false;
};

void SetEnvelope(httplib::Response& response, int status, const QByteArray& body) {
    response.status = status;
    response.set_content(body.constData(), static_cast<std::size_t>(body.size()), "application/json; charset=utf-8");
}

bool Chunked(const httplib::Request& request) {
    return request.has_header("Transfer-Encoding");
}

}  // namespace

THttpFront::THttpFront(const TServerSettings& settings)
    : m_settings(settings), m_front(settings), m_server(std::make_unique<httplib::Server>()) {
    httplib::Server& server = *m_server;
    server.new_task_queue = [settings] { return new TWorkerPool(settings); };
    server.set_payload_max_length(static_cast<std::size_t>(settings.BodyLimit));
    server.set_read_timeout(settings.ReadTimeoutSeconds, 0);
    server.set_write_timeout(settings.WriteTimeoutSeconds, 0);
    // A till that keeps its connection open holds a worker: let it go soon.
    server.set_keep_alive_timeout(2);
    server.set_keep_alive_max_count(100);
    // An answer leaves in two writes (head, then body): with Nagle's algorithm
    // the body waits for the client's delayed acknowledgement of the head,
    // tens of milliseconds on every request of a kept-alive connection.
    server.set_tcp_nodelay(true);

    // Runs before any body is read: refuse what must not be read at all.
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        t_started.start();
        if (ServerLog::Enabled(ServerLog::TLevel::Debug))
            ServerLog::Write(ServerLog::TLevel::Debug,
                             QStringLiteral("begin %1 %2")
                                 .arg(QString::fromStdString(request.method).left(10),
                                      TRestFront::LogPath(QByteArray::fromStdString(request.target))));
        if (t_turningAway) {
            SetEnvelope(response, 503,
                        RestProtocol::WriteErrorAnswer(QStringLiteral("Servidor ocupado; tente de novo.")));
            response.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (Chunked(request)) {
            SetEnvelope(response, 411,
                        RestProtocol::WriteErrorAnswer(QStringLiteral("Corpo em partes (chunked) não é aceito; "
                                                                      "envie Content-Length.")));
            response.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        const TRestRequest rest{QByteArray::fromStdString(request.method),
                                QByteArray::fromStdString(request.target),
                                QByteArray::fromStdString(request.body),
                                QString::fromStdString(request.remote_addr),
                                QByteArray::fromStdString(request.get_header_value("Origin")),
                                QByteArray::fromStdString(request.get_header_value("Sec-Fetch-Site"))};
        const TRestResponse answer = m_front.Handle(rest);
        SetEnvelope(response, answer.Status, answer.Body);
    };
    // Every path is the front's: it answers the ones outside the service itself.
    server.Get(".*", handle);
    server.Delete(".*", handle);
    server.Put(".*", handle);
    server.Post(".*", handle);

    server.set_error_handler(httplib::Server::Handler([](const httplib::Request&, httplib::Response& response) {
        // Errors of the HTTP layer (413, 414, 400, ...) still carry the envelope.
        if (response.body.empty())
            SetEnvelope(
                response, response.status,
                RestProtocol::WriteErrorAnswer(QStringLiteral("Requisição recusada (HTTP %1).").arg(response.status)));
    }));

    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        if (!ServerLog::Enabled(ServerLog::TLevel::Info))
            return;
        const qint64 elapsed = t_started.isValid() ? t_started.elapsed() : -1;
        t_started.invalidate();
        ServerLog::Info(QStringLiteral("%1 %2 %3 %4 %5 ms")
                            .arg(QString::fromStdString(request.remote_addr),
                                 QString::fromStdString(request.method).left(10),
                                 TRestFront::LogPath(QByteArray::fromStdString(request.target)))
                            .arg(response.status)
                            .arg(elapsed));
    });
}

THttpFront::~THttpFront() = default;

void THttpFront::Bind() {
    const std::string host = m_settings.Bind.toStdString();
    if (m_settings.Port == 0) {
        m_port = m_server->bind_to_any_port(host);
        if (m_port <= 0)
            throw EQuorError(QStringLiteral("Não foi possível escutar em %1.").arg(m_settings.Bind));
    } else {
        if (!m_server->bind_to_port(host, m_settings.Port))
            throw EQuorError(
                QStringLiteral("Não foi possível escutar em %1:%2.").arg(m_settings.Bind).arg(m_settings.Port));
        m_port = m_settings.Port;
    }
}

void THttpFront::Run() {
    if (!m_stopRequested)
        m_server->listen_after_bind();
}

void THttpFront::Stop() {
    m_stopRequested = true;
    m_server->stop();
}

bool THttpFront::Running() const {
    return m_server->is_running();
}
