/*
 * The constructor sends GET, POST, PUT and DELETE on every path to one lambda, binds a loopback
 * port the system picks, and runs the listen loop on its own thread, which the destructor stops
 * and joins. The recorded requests, the handler and the status are shared between the server's
 * worker threads and the test thread, all under m_mutex. Each request is recorded before it is
 * answered.
 */
#include "support/HttpTestServer.h"

#include <httplib.h>
#include <stdexcept>

HttpTestServer::HttpTestServer() : m_server(std::make_unique<httplib::Server>()) {
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        Request recorded{request.method, request.path, request.body};
        Handler handler;
        int status = 200;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(recorded);
            // Handler and status are copied under the lock and the handler then runs without it
            // held, so it can call this server's setters without deadlocking.
            handler = m_handler;
            status = m_status;
        }
        response.status = status;
        // With no handler set the body is empty; the content type is always application/json,
        // whatever the status.
        response.set_content(handler ? handler(recorded) : std::string(), "application/json");
    };
    // One request per connection: a kept-alive client connection would hold
    // the worker, and stop() waits for it.
    m_server->set_keep_alive_max_count(1);
    const std::string any = R"(/.*)";
    m_server->Get(any, serve);
    m_server->Post(any, serve);
    m_server->Put(any, serve);
    m_server->Delete(any, serve);
    // A port of zero or less means the bind failed.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("test HTTP server could not bind to loopback");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The constructor returns only once the listen loop runs, so a stop() from an immediate
    // destructor is not missed.
    while (!m_server->is_running())
        std::this_thread::yield();
}

HttpTestServer::~HttpTestServer() {
    m_server->stop();
    m_thread.join();
}

void HttpTestServer::SetAnswer(std::string body) {
    // Replaces any handler; every later request gets the same body.
    SetHandler([body = std::move(body)](const Request&) { return body; });
}

void HttpTestServer::SetHandler(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void HttpTestServer::SetStatus(int status) {
    std::lock_guard lock(m_mutex);
    m_status = status;
}

std::vector<HttpTestServer::Request> HttpTestServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

HttpTestServer::Request HttpTestServer::LastRequest() const {
    std::lock_guard lock(m_mutex);
    // With no request recorded yet, an empty Request with empty method, path and body comes back.
    return m_requests.empty() ? Request{} : m_requests.back();
}

void HttpTestServer::ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}
