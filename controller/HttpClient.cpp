#include "controller/HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "util/QuorError.h"

THttpClient::THttpClient() : m_manager(std::make_unique<QNetworkAccessManager>()) {}

THttpClient::~THttpClient() = default;

QByteArray THttpClient::Get(const QUrl& url) {
    return Send("GET", url, nullptr);
}

QByteArray THttpClient::Delete(const QUrl& url) {
    return Send("DELETE", url, nullptr);
}

QByteArray THttpClient::Post(const QUrl& url, const QByteArray& body) {
    return Send("POST", url, &body);
}

QByteArray THttpClient::Put(const QUrl& url, const QByteArray& body) {
    return Send("PUT", url, &body);
}

QByteArray THttpClient::Send(const QByteArray& verb, const QUrl& url, const QByteArray* body) {
    if (m_busy)
        throw EQuorError(QStringLiteral("Já existe uma chamada ao servidor em andamento."));
    m_busy = true;
    struct BusyReset {
        bool& busy;
        ~BusyReset() { busy = false; }
    } reset{m_busy};

    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    if (body)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    std::unique_ptr<QNetworkReply> reply(body ? m_manager->sendCustomRequest(request, verb, *body)
                                              : m_manager->sendCustomRequest(request, verb));

    bool expired = false;
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // transferTimeout covers a stalled transfer; this covers everything else.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&expired, &reply] {
            expired = true;
            reply->abort();
        });
        deadline.start(m_timeoutMs + 1000);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    if (reply->error() != QNetworkReply::NoError)
        throw EQuorError(FailureText(*reply, expired));
    return reply->readAll();
}

QString THttpClient::FailureText(const QNetworkReply& reply, bool expired) const {
    const QUrl url = reply.url();
    const QString server = url.host() + QLatin1Char(':') + QString::number(url.port(80));
    // Nothing else cancels a call: a cancelled one ran out of time.
    if (expired || reply.error() == QNetworkReply::OperationCanceledError ||
        reply.error() == QNetworkReply::TimeoutError)
        return QStringLiteral("O servidor %1 não respondeu em %2 segundos. A operação pode não ter sido concluída: "
                              "confira antes de repetir.")
            .arg(server)
            .arg(m_timeoutMs / 1000.0, 0, 'f', m_timeoutMs % 1000 == 0 ? 0 : 1);
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("O servidor %1 não está atendendo (conexão recusada). Verifique se ele está em "
                              "execução.")
            .arg(server);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("O servidor %1 fechou a conexão sem responder. A operação pode não ter sido "
                              "concluída: confira antes de repetir.")
            .arg(server);
    default:
        return QStringLiteral("Falha na comunicação com o servidor %1: %2").arg(server, reply.errorString());
    }
}
