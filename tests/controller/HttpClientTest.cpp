// The HTTP client against a raw loopback server that answers canned bytes:
// the framings a server may use, broken answers, a server that closes or
// never answers, and which requests may go again on a fresh connection.
// The server lives in the test's thread: the client's wait runs its events.

#include <gtest/gtest.h>

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <vector>

#include "controller/HttpClient.h"
#include "util/QuorError.h"

namespace {

// A loopback server that answers canned bytes. Requests are framed by the blank line and by
// Content-Length. The reply for each one is picked by how many requests have arrived so far,
// counted over every connection together, so a test can script a sequence that spans
// reconnections.
class TRawServer {
public:
    // What the server does with each whole request, in turn; the last one repeats.
    struct TReply {
        QByteArray Bytes;
        bool Close = false;    // closes the connection once the bytes are sent
        bool Silent = false;   // sends nothing and keeps the connection open
        bool Trickle = false;  // sends the bytes one at a time, each in a turn of the event loop
    };

    // The handler is connected before listen, so no connection is missed. Listening without a port
    // lets the system choose a free one. The replies must not be empty, because Read indexes with
    // the request count minus one.
    explicit TRawServer(std::vector<TReply> replies) : m_replies(std::move(replies)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Accept(); });
        if (!m_server.listen(QHostAddress::LocalHost))
            throw EQuorError(QStringLiteral("the raw test server could not listen on loopback"));
    }

    int Port() const { return m_server.serverPort(); }
    int Connections() const { return m_connections; }
    const QList<QByteArray>& Requests() const { return m_requests; }
    // With an empty path the URL ends at the port, and the client then asks for "/", as the first
    // test checks.
    QUrl Url(const QString& path = QStringLiteral("/x")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path));
    }
    // Closes every connection, as a server does with the ones that sit idle too long.
    void CloseAll() {
        // Accepted sockets are found as children of m_server, so no separate list of connections
        // is kept.
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
            socket->disconnectFromHost();
    }

private:
    // One newConnection signal may stand for several pending sockets, so the loop drains them all;
    // each one counts once in m_connections.
    void Accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            // Each trickled byte leaves at once rather than waiting for the client's acknowledgement.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // The socket is the lambda's context, so the connection goes away with the socket and
            // Read never sees a destroyed socket.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(*socket); });
        }
    }

    // Bytes are buffered per socket because a request may arrive in pieces. The loop then takes
    // every whole request already buffered, in case several arrive in one read.
    void Read(QTcpSocket& socket) {
        QByteArray& in = m_pending[&socket];
        in += socket.readAll();
        for (;;) {
            const qsizetype head = in.indexOf("\r\n\r\n");
            if (head < 0)
                return;
            // The head is lowercased so the header name matches in any case. The search starts at
            // a line break so the request line is never taken for the field. The offset 17 is the
            // length of "\r\ncontent-length:". For example, "...\r\nContent-Length: 2\r\n..."
            // yields " 2", which is trimmed to 2.
            const QByteArray lower = in.first(head).toLower();
            const qsizetype field = lower.indexOf("\r\ncontent-length:");
            const qsizetype length =
                field < 0 ? 0
                          : lower.mid(field + 17, lower.indexOf('\r', field + 2) - field - 17).trimmed().toLongLong();
            // A request without Content-Length counts as having no body. With one, the server
            // waits until head, blank line and body are all buffered.
            if (in.size() < head + 4 + length)
                return;
            m_requests << in.first(head + 4 + length);
            in.remove(0, head + 4 + length);
            // With replies {kOk, close, kOk}, request 1 gets kOk, request 2 gets a close with no
            // bytes, and request 3 gets kOk. Request 4 and later reuse the last reply.
            const TReply& reply = m_replies[std::min<std::size_t>(m_requests.size(), m_replies.size()) - 1];
            // A silent reply leaves the client waiting until its own timeout fires.
            if (!reply.Silent)
                Send(socket, reply.Bytes, reply);
        }
    }

    // A trickled reply writes one byte and schedules the rest on a zero timer. The client
    // therefore sees the answer cut at every position. The close happens only on the final call,
    // after the last byte is written. An empty reply with Close disconnects without sending
    // anything.
    void Send(QTcpSocket& socket, const QByteArray& bytes, const TReply& reply) {
        if (reply.Trickle && bytes.size() > 1) {
            socket.write(bytes.first(1));
            QTimer::singleShot(0, &socket,
                               [this, &socket, rest = bytes.sliced(1), reply] { Send(socket, rest, reply); });
            return;
        }
        socket.write(bytes);
        if (reply.Close)
            socket.disconnectFromHost();
    }

    std::vector<TReply> m_replies;
    QTcpServer m_server;  // parent of the accepted sockets
    // Keyed by socket pointer. An entry holds the unread part of that connection's stream between
    // reads.
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QByteArray> m_requests;
    int m_connections = 0;
};

// A complete answer with a two-byte body. It has no Connection header, so under HTTP/1.1 the
// connection stays open.
const QByteArray kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// The body, or the error text of the call.
QString Outcome(THttpClient& http, const QByteArray& verb, const QUrl& url) {
    // Any error the client throws is returned as its message text, so each test compares a single
    // string for success and failure alike.
    try {
        const QByteArray body = QByteArray("{}");
        // Any verb other than GET, DELETE or POST goes to Put. Only POST and PUT carry the
        // two-byte body "{}".
        const QByteArray answer = verb == "GET"      ? http.Get(url)
                                  : verb == "DELETE" ? http.Delete(url)
                                  : verb == "POST"   ? http.Post(url, body)
                                                     : http.Put(url, body);
        return QString::fromLatin1(answer);
    } catch (const EQuorError& error) {
        return error.Message();
    }
}

// The server's name as the client's error messages write it.
QString Server(const TRawServer& server) {
    return QStringLiteral("servidor 127.0.0.1:%1").arg(server.Port());
}

// Checks the exact request bytes. The percent-encoded path and query go out as given, and Host
// includes the port. Only a request with a body has Content-Type and Content-Length. An empty path
// is sent as "/".
TEST(HttpClient, RequestsCarryTheEncodedTargetHostAndBodyFraming) {
    TRawServer server({{kOk}});
    THttpClient http;
    const QUrl url = server.Url(QStringLiteral("/a%20b/ID%3E0%7Cx?q=%C3%A7"));
    ASSERT_EQ(Outcome(http, "PUT", url), QStringLiteral("ok"));
    ASSERT_EQ(Outcome(http, "GET", server.Url(QString())), QStringLiteral("ok"));
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(server.Port()) + "\r\n";
    ASSERT_EQ(server.Requests().size(), 2);
    EXPECT_EQ(server.Requests()[0], "PUT /a%20b/ID%3E0%7Cx?q=%C3%A7 HTTP/1.1\r\n" + host +
                                        "Content-Type: application/json; charset=utf-8\r\nContent-Length: 2\r\n"
                                        "Connection: keep-alive\r\n\r\n{}");
    EXPECT_EQ(server.Requests()[1], "GET / HTTP/1.1\r\n" + host + "Connection: keep-alive\r\n\r\n");
}

// Each case gets a fresh server and client. A case with an error text expects a failure whose
// message contains that text and the server's name. A case without one expects the body exactly.
TEST(HttpClient, AnswersAndFailures) {
    struct Case {
        const char* name;
        TRawServer::TReply reply;
        QString body = {};   // the call's answer, when it succeeds
        QString error = {};  // a part of its error text, when it fails
    };
    const QByteArray head = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    const Case cases[] = {
        {"content length", {kOk}, QStringLiteral("ok")},
        {"chunked", {chunked + "5;x=y\r\nhello\r\n6\r\n world\r\n0\r\nT: t\r\n\r\n"}, QStringLiteral("hello world")},
        {"until close", {head + "\r\nuntil close", true}, QStringLiteral("until close")},
        {"bare line ends, any case", {"HTTP/1.1 200 OK\ncontent-LENGTH:  3\n\nabc"}, QStringLiteral("abc")},
        {"interim answer first", {"HTTP/1.1 100 Continue\r\n\r\n" + kOk}, QStringLiteral("ok")},
        {"no content", {"HTTP/1.1 204 No Content\r\n\r\n"}, QString()},
        {"not found",
         {"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnada"},
         {},
         QStringLiteral("Falha na comunicação com o servidor 127.0.0.1:%1: o servidor respondeu HTTP 404 Not Found")},
        {"server error",
         {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 22\r\n\r\n{\"result\":[[\"ERRO\"]]}\n"},
         {},
         QStringLiteral(": o servidor respondeu HTTP 500 Internal Server Error")},
        {"status line", {"HTTP/2 200 OK\r\n\r\n"}, {}, QStringLiteral(": linha de estado inválida")},
        {"not HTTP", {"hello\r\n\r\n", true}, {}, QStringLiteral(": linha de estado inválida")},
        {"bad length", {head + "Content-Length: 2x\r\n\r\nok"}, {}, QStringLiteral(": Content-Length inválido")},
        {"two lengths",
         {head + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nok"},
         {},
         QStringLiteral(": Content-Length")},
        {"chunk size", {chunked + "zz\r\n"}, {}, QStringLiteral(": tamanho de parte inválido")},
        {"coding", {head + "Transfer-Encoding: gzip\r\n\r\n"}, {}, QStringLiteral(": codificação de transferência")},
        {"folded header", {head + "X: a\r\n b\r\n\r\n"}, {}, QStringLiteral(": cabeçalho inválido")},
        {"endless head",
         {head + "X: " + QByteArray(70 * 1024, 'a'), true},
         {},
         QStringLiteral(": cabeçalho da resposta")},
        {"length over the limit", {head + "Content-Length: 268435457\r\n\r\n"}, {}, QStringLiteral("256 MB")},
        {"chunk over the limit", {chunked + "10000001\r\n"}, {}, QStringLiteral("256 MB")},
        {"closed in the body",
         {head + "Content-Length: 10\r\n\r\nabc", true},
         {},
         QStringLiteral(": a conexão foi fechada antes do fim da resposta")},
        {"closed without answer", {{}, true}, {}, QStringLiteral("fechou a conexão sem responder")},
        {"never answers", {{}, false, true}, {}, QStringLiteral("não respondeu em 0.3 segundos")},
    };
    for (const Case& c : cases) {
        TRawServer server({c.reply});
        THttpClient http;
        // 300 ms is the timeout the "never answers" case expects to read back in its message, as
        // "0.3 segundos".
        http.SetTimeoutMs(300);
        const QString outcome = Outcome(http, "GET", server.Url());
        if (c.error.isEmpty()) {
            EXPECT_EQ(outcome, c.body) << c.name;
        } else {
            // Only the "not found" case holds a %1, which is filled with this server's port.
            const QString error = c.error.contains(QLatin1String("%1")) ? c.error.arg(server.Port()) : c.error;
            EXPECT_TRUE(outcome.contains(error)) << c.name << ": " << qPrintable(outcome);
            EXPECT_TRUE(outcome.contains(Server(server))) << c.name << ": " << qPrintable(outcome);
        }
        // Nothing is asked twice over a fresh connection.
        EXPECT_EQ(server.Requests().size(), 1) << c.name;
    }
}

// Lines, lengths and chunks cut anywhere by the network.
TEST(HttpClient, AnswersArrivingByteByByte) {
    // Every answer is trickled, so the client must rebuild status lines, headers, lengths and
    // chunk sizes that arrive split across reads.
    const QByteArray head = "HTTP/1.1 200 OK\r\n";
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"HTTP/1.1 100 Continue\r\n\r\n" + kOk, "ok"},
        {head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nA\r\n0123456789\r\n0\r\n\r\n", "abc0123456789"},
        {"HTTP/1.1 200 OK\nContent-Length: 5\n\nhello", "hello"},
    };
    for (const auto& [answer, body] : cases) {
        TRawServer server({{answer, false, false, true}});
        THttpClient http;
        EXPECT_EQ(Outcome(http, "GET", server.Url()), QString::fromLatin1(body)) << answer.constData();
        // The connection stays in step for the next call.
        EXPECT_EQ(Outcome(http, "GET", server.Url()), QString::fromLatin1(body)) << answer.constData();
        // Both calls used one connection, which shows the first answer was consumed to its exact
        // end.
        EXPECT_EQ(server.Connections(), 1) << answer.constData();
    }
    // Here the body has no length, so it ends only when the server closes after its last trickled
    // byte.
    TRawServer closing({{head + "\r\nuntil close", true, false, true}});
    THttpClient http;
    EXPECT_EQ(Outcome(http, "GET", closing.Url()), QStringLiteral("until close"));
}

// The port comes from a server destroyed at the end of the inner block, so the connection is
// expected to be refused.
TEST(HttpClient, ARefusedConnectionSaysSo) {
    int port = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    THttpClient http;
    EXPECT_EQ(Outcome(http, "GET", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))),
              QStringLiteral("O servidor 127.0.0.1:%1 não está atendendo (conexão recusada). Verifique se ele está em "
                             "execução.")
                  .arg(port));
}

// A count of 1 means the second call reused the connection; 2 means the client opened a new one.
// In "bytes past the answer", extra bytes after a complete answer make the client drop the
// connection rather than reuse it.
TEST(HttpClient, TheConnectionIsKeptWhileTheServerKeepsIt) {
    struct Case {
        const char* name;
        QByteArray answer;
        int connections;  // for two calls
    };
    const Case cases[] = {
        {"kept", kOk, 1},
        {"closed by the server", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok", 2},
        {"idle limit passed", "HTTP/1.1 200 OK\r\nKeep-Alive: timeout=0, max=5\r\nContent-Length: 2\r\n\r\nok", 2},
        {"idle limit ahead", "HTTP/1.1 200 OK\r\nKeep-Alive: timeout=60, max=5\r\nContent-Length: 2\r\n\r\nok", 1},
        {"old HTTP", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", 2},
        {"old HTTP kept", "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 2\r\n\r\nok", 1},
        {"bytes past the answer", kOk + "HTTP/1.1 200 OK\r\n", 2},
    };
    for (const Case& c : cases) {
        TRawServer server({{c.answer}});
        THttpClient http;
        EXPECT_EQ(Outcome(http, "GET", server.Url()), QStringLiteral("ok")) << c.name;
        EXPECT_EQ(Outcome(http, "PUT", server.Url()), QStringLiteral("ok")) << c.name;
        EXPECT_EQ(server.Connections(), c.connections) << c.name;
        EXPECT_EQ(server.Requests().size(), 2) << c.name;
    }
}

// The kept connection closed by the server once it read the request: only a
// GET goes again; a write the server may have stored is never sent twice.
TEST(HttpClient, OnlyAGetGoesAgainWhenAKeptConnectionClosesWithoutAnswer) {
    struct Case {
        QByteArray verb;
        bool succeeds;
        int requests;
    };
    // The request count traces the scripted replies. For a GET, the second request meets the close
    // and is sent again as a third, which gets kOk. A write stops at two requests and fails with
    // the "confira antes de repetir" message.
    const Case cases[] = {{"GET", true, 3}, {"PUT", false, 2}, {"POST", false, 2}, {"DELETE", false, 2}};
    for (const Case& c : cases) {
        TRawServer server({{kOk}, {{}, true}, {kOk}});
        THttpClient http;
        ASSERT_EQ(Outcome(http, "GET", server.Url()), QStringLiteral("ok"));
        const QString outcome = Outcome(http, c.verb, server.Url());
        if (c.succeeds)
            EXPECT_EQ(outcome, QStringLiteral("ok")) << c.verb.constData();
        else
            EXPECT_EQ(outcome, QStringLiteral("O %1 fechou a conexão sem responder. A operação pode não ter sido "
                                              "concluída: confira antes de repetir.")
                                   .arg(Server(server)))
                << c.verb.constData();
        EXPECT_EQ(server.Requests().size(), c.requests) << c.verb.constData();
        // The last request the server read is the verb under test, so even a failed write reached
        // the server exactly once.
        EXPECT_TRUE(server.Requests().back().startsWith(c.verb + ' ')) << c.verb.constData();
    }
}

TEST(HttpClient, AnIdleConnectionTheServerClosedIsReopenedBeforeSending) {
    TRawServer server({{kOk}});
    THttpClient http;
    ASSERT_EQ(Outcome(http, "GET", server.Url()), QStringLiteral("ok"));
    // The server closes the idle connection between the calls. The client must notice before it
    // writes, so the PUT goes once over a new connection instead of failing as a write that may
    // have been stored.
    server.CloseAll();
    EXPECT_EQ(Outcome(http, "PUT", server.Url()), QStringLiteral("ok"));
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(server.Requests().size(), 2);
}

}  // namespace
