#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A real HTTP server on loopback for REST tests. It records every request and
// answers each with the body that the test set (or that a handler computes).
class HttpTestServer {
public:
    struct Request {
        std::string method;
        std::string path;  // decoded by the server, as the application server sees it
        std::string body;
    };
    using Handler = std::function<std::string(const Request&)>;

    HttpTestServer();
    ~HttpTestServer();

    int Port() const { return m_port; }
    void SetAnswer(std::string body);
    void SetHandler(Handler handler);
    void SetStatus(int status);
    std::vector<Request> Requests() const;
    Request LastRequest() const;
    void ClearRequests();

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    Handler m_handler;
    int m_status = 200;
};
