#pragma once

// Requests written byte for byte, for what a well-behaved HTTP client never
// sends: raw characters in the path, chunked bodies, a client that stalls.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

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
