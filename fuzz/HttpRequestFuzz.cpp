// The server's reading of requests off the wire: an in-process THttpFront on
// loopback (one worker, an embedded database in a temporary folder, a small
// body limit and short time-outs) gets the input as raw bytes on a connection
// of its own, the writing side then closed.
//
// Whatever comes back is HTTP: a status line, and for every answer of ours
// the envelope. After each input the server still answers the base URL.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "FuzzSupport.h"
#include "server/HttpFront.h"
#include "server/ServerLog.h"

namespace {

class TLoopbackServer {
public:
    TLoopbackServer() {
        TServerSettings settings;
        settings.Bind = QStringLiteral("127.0.0.1");
        settings.Port = 0;
        settings.DataDir = m_folder.path();
        settings.Workers = 1;
        settings.BodyLimit = 4096;
        settings.ReadTimeoutSeconds = 1;
        settings.WriteTimeoutSeconds = 1;
        settings.IdleTimeoutSeconds = 1;
        settings.QueueLimit = 4;
        ServerLog::SetLevel(QStringLiteral("error"));
        m_front = std::make_unique<THttpFront>(settings);
        m_front->Bind();
        m_thread = std::thread([this] { m_front->Run(); });
    }
    ~TLoopbackServer() {
        do {
            m_front->Stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (m_front->Running());
        m_thread.join();
    }
    int Port() const { return m_front->Port(); }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<THttpFront> m_front;
    std::thread m_thread;
};

// Sends the bytes, closes the writing side and reads until the server closes
// or a few seconds pass.
std::string Exchange(int port, const char* data, std::size_t size) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        FuzzSupport::Fail("the server takes no connection");
    }
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t count = ::send(socket, data + sent, size - sent, MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += static_cast<std::size_t>(count);
    }
    ::shutdown(socket, SHUT_WR);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd readable{socket, POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0)
            continue;
        const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(socket);
    return received;
}

// Each answer in the bytes received: a status line, and the envelope when it
// says JSON. An answer to HEAD has a length and no body, so after a HEAD only
// the first status line can be told apart.
void CheckAnswers(const std::string& received, bool afterHead) {
    std::size_t at = 0;
    while (at < received.size()) {
        const std::string rest = received.substr(at);
        FuzzSupport::Check(rest.rfind("HTTP/1.", 0) == 0 && rest.size() >= 12, "an answer is not HTTP",
                           QString::fromStdString(rest.substr(0, 200)));
        if (afterHead)
            return;
        const std::size_t headEnd = rest.find("\r\n\r\n");
        FuzzSupport::Check(headEnd != std::string::npos, "an answer has no end of its head",
                           QString::fromStdString(rest.substr(0, 200)));
        const std::string head = rest.substr(0, headEnd);
        // Without a length the body runs to the close.
        std::size_t length = rest.size() - headEnd - 4;
        const std::size_t lengthAt = head.find("Content-Length: ");
        if (lengthAt != std::string::npos)
            length = std::stoul(head.substr(lengthAt + 16));
        const std::string body = rest.substr(headEnd + 4, length);
        // The library's own refusals (a malformed request line or length) are
        // HTML, and it may write their head twice: only our answers are read on.
        if (head.find("application/json") == std::string::npos)
            return;
        FuzzSupport::Check(body.rfind(R"({"result":[)", 0) == 0, "a JSON answer without the envelope",
                           QString::fromStdString(rest.substr(0, 300)));
        at += headEnd + 4 + length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::Start();
    static TLoopbackServer server;
    const std::string_view input = FuzzSupport::Text(data, size);
    CheckAnswers(Exchange(server.Port(), input.data(), input.size()), input.find("HEAD") != std::string_view::npos);
    static const std::string probe =
        "GET /datasnap/restQuor/TController/ObjetoJson/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const std::string answer = Exchange(server.Port(), probe.data(), probe.size());
    FuzzSupport::Check(answer.rfind("HTTP/1.1 200", 0) == 0, "the server stops answering after an input",
                       QString::fromStdString(answer.substr(0, 300)));
    return 0;
}
