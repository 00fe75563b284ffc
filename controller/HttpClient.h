#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// The HTTP client of three-tier calls (the client's session owns one and
// lends it to its call context): blocking GET, DELETE, POST and PUT with byte
// bodies. A call waits in a local event loop that ignores user input, with a
// hard deadline; transport failures and error statuses throw EQuorError that
// names the server and says whether the call may have taken effect. Timers and queued signals still run inside the
// loop, so a second call started from one of them is refused rather than nested.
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

private:
    QByteArray Send(const QByteArray& verb, const QUrl& url, const QByteArray* body);
    // The failure in the operator's words: which server, and whether the call may have taken effect.
    QString FailureText(const QNetworkReply& reply, bool expired) const;

    std::unique_ptr<QNetworkAccessManager> m_manager;
    int m_timeoutMs = 30000;
    bool m_busy = false;
};
