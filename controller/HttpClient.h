#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QUrl>
#include <memory>

class QEventLoop;
class QTcpSocket;

// The HTTP client of three-tier calls (the client's session owns one and
// lends it to its call context): blocking GET, DELETE, POST and PUT with byte
// bodies, over one kept-alive connection driven in the calling thread. A call
// waits in a local event loop that ignores user input, with a hard deadline;
// transport failures and error statuses throw EQuorError that names the server
// and says whether the call may have taken effect. Timers and queued signals
// still run inside the loop, so a second call started from one of them is
// refused rather than nested.
class THttpClient {
public:
    THttpClient();
    ~THttpClient();

    QByteArray Get(const QUrl& url);
    QByteArray Delete(const QUrl& url);
    QByteArray Post(const QUrl& url, const QByteArray& body);
    QByteArray Put(const QUrl& url, const QByteArray& body);

    int TimeoutMs() const { return m_timeoutMs; }
    void SetTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

    // The largest answer body taken; a longer one fails the call.
    static constexpr qint64 kBodyLimit = 256 * 1024 * 1024;

private:
    enum class TFailure { Expired, Refused, ClosedWithoutAnswer, Other };
    struct TTransportError;
    struct TAnswer;

    QByteArray Send(const QByteArray& verb, const QUrl& url, const QByteArray* body);
    // Opens a connection to host:port unless the kept one still serves; true when it reuses that one.
    bool Connect(const QString& host, int port);
    TAnswer Exchange(const QByteArray& request);
    // Runs the local loop until the socket or the deadline wakes it.
    void Wait();
    void Wake();
    void Drop();
    // The failure in the operator's words: which server, and whether the call may have taken effect.
    QString FailureText(const QUrl& url, TFailure failure, const QString& detail) const;

    std::unique_ptr<QTcpSocket> m_socket;
    QString m_host;
    int m_port = 0;
    // Since the kept connection's last answer, and how long its server said it would keep it idle.
    QElapsedTimer m_idle;
    qint64 m_keepAliveMs = -1;
    // The loop of the call in progress and whether its deadline passed.
    QEventLoop* m_loop = nullptr;
    bool m_expired = false;
    int m_timeoutMs = 30000;
    bool m_busy = false;
};
