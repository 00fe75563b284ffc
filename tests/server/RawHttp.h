#pragma once

// Requests written byte for byte, for what a well-behaved HTTP client never
// sends: raw characters in the path, chunked bodies, a client that stalls.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TRawConnection {
public:
    explicit TRawConnection(int port, int receiveTimeoutSeconds = 60) {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval timeout{receiveTimeoutSeconds, 0};
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~TRawConnection() {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    TRawConnection(const TRawConnection&) = delete;
    TRawConnection& operator=(const TRawConnection&) = delete;

    bool Connected() const { return m_connected; }
    bool Send(const std::string& bytes) {
        return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Everything until the server closes the connection (or the receive time-out).
    std::string ReadUntilClosed() {
        std::string received;
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (count <= 0) {
                m_closedByServer = count == 0;
                return received;
            }
            received.append(buffer, static_cast<std::size_t>(count));
        }
    }
    bool ClosedByServer() const { return m_closedByServer; }
    // True once the server has closed the connection, without waiting.
    bool ClosedNow() {
        char byte = 0;
        const ssize_t count = ::recv(m_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int m_socket = -1;
    bool m_connected = false;
    bool m_closedByServer = false;
};

// One request on a connection of its own, with "Connection: close".
inline std::string RawRequest(int port, const std::string& requestLineAndHeaders, const std::string& body = {}) {
    TRawConnection connection(port);
    connection.Send(requestLineAndHeaders + "Connection: close\r\n\r\n" + body);
    return connection.ReadUntilClosed();
}

// The status code of a raw response, 0 when there is none.
inline int RawStatus(const std::string& response) {
    if (response.rfind("HTTP/1.", 0) != 0 || response.size() < 12)
        return 0;
    return std::stoi(response.substr(9, 3));
}

inline std::string RawBody(const std::string& response) {
    const std::size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

// Clients that send a request one byte at a time, a byte on each connection
// every interval, and never finish it: what a slow or hostile network does.
class TTricklers {
public:
    TTricklers(int port, int count, std::chrono::milliseconds interval = std::chrono::seconds(1)) {
        for (int i = 0; i < count; ++i)
            m_connections.push_back(std::make_unique<TRawConnection>(port));
        m_thread = std::thread([this, interval] {
            const std::string request = "GET /datasnap/restQuor/TController/ObjetoJson/ HTTP/1.1\r\nX-Slow: ";
            std::unique_lock<std::mutex> lock(m_mutex);
            for (std::size_t at = 0; !m_stop; ++at) {
                const char byte = at < request.size() ? request[at] : 'x';
                for (const std::unique_ptr<TRawConnection>& connection : m_connections)
                    connection->Send(std::string(1, byte));
                m_wake.wait_for(lock, interval, [this] { return m_stop; });
            }
        });
    }
    ~TTricklers() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    TTricklers(const TTricklers&) = delete;
    TTricklers& operator=(const TTricklers&) = delete;

    int Connected() const {
        int connected = 0;
        for (const std::unique_ptr<TRawConnection>& connection : m_connections)
            connected += connection->Connected() ? 1 : 0;
        return connected;
    }
    // How many the server has closed so far.
    int Closed() {
        int closed = 0;
        for (const std::unique_ptr<TRawConnection>& connection : m_connections)
            closed += connection->ClosedNow() ? 1 : 0;
        return closed;
    }

private:
    std::vector<std::unique_ptr<TRawConnection>> m_connections;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// Bursts of connections opened at once, every interval until destroyed: each
// asks for the base URL and reads the answer, as a crowd of tills coming back
// after a network blip would.
class TBursts {
public:
    TBursts(int port, int size, std::chrono::milliseconds interval) {
        m_thread = std::thread([this, port, size, interval] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_stop) {
                lock.unlock();
                std::vector<std::unique_ptr<TRawConnection>> burst;
                for (int i = 0; i < size; ++i)
                    burst.push_back(std::make_unique<TRawConnection>(port, 30));
                for (const std::unique_ptr<TRawConnection>& connection : burst)
                    connection->Send("GET /datasnap/restQuor/TController/ObjetoJson/ HTTP/1.1\r\nHost: x\r\n"
                                     "Connection: close\r\n\r\n");
                for (const std::unique_ptr<TRawConnection>& connection : burst)
                    (RawStatus(connection->ReadUntilClosed()) == 200 ? m_answered : m_refused)++;
                burst.clear();
                lock.lock();
                m_wake.wait_for(lock, interval, [this] { return m_stop; });
            }
        });
    }
    ~TBursts() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    TBursts(const TBursts&) = delete;
    TBursts& operator=(const TBursts&) = delete;

    int Answered() const { return m_answered; }
    // Answered otherwise than 200, or not at all.
    int Refused() const { return m_refused; }

private:
    std::atomic<int> m_answered = 0;
    std::atomic<int> m_refused = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// The threads of a process now, from /proc; -1 when it cannot be read.
inline int ThreadsOf(long long processId) {
    std::ifstream status("/proc/" + std::to_string(processId) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return -1;
}
