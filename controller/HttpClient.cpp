#include "controller/HttpClient.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "util/QuorError.h"

namespace HttpWire {

// The status line and headers of one answer, together; past this the answer is not HTTP we take.
constexpr qsizetype kHeadLimit = 64 * 1024;
// A length past this is refused before it could overflow.
constexpr qint64 kCountLimit = qint64(1) << 60;
// The server's idle limit counts from before our own clock starts: a connection
// this close to it is not worth the race with the server's close.
constexpr qint64 kKeepAliveMarginMs = 500;

// An answer that breaks HTTP's framing, or that we refuse to take.
struct TMalformed {
    QString What;
};

bool SameName(QByteArrayView name, QByteArrayView expected) {
    return name.compare(expected, Qt::CaseInsensitive) == 0;
}

// The value of a decimal or hexadecimal count, or -1 when it is not one or passes the limit.
qint64 Count(QByteArrayView digits, int base, qint64 limit) {
    if (digits.isEmpty())
        return -1;
    qint64 value = 0;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9'                 ? c - '0'
                          : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                               : -1;
        if (digit < 0 || value > (limit - digit) / base)
            return -1;
        value = value * base + digit;
    }
    return value;
}

// Calls take(item) for each item of a comma-separated list, spaces trimmed.
template <class F>
void ForEachItem(QByteArrayView list, F&& take) {
    while (!list.isEmpty()) {
        const qsizetype comma = list.indexOf(',');
        take((comma < 0 ? list : list.first(comma)).trimmed());
        list = comma < 0 ? QByteArrayView() : list.sliced(comma + 1);
    }
}

QString TooLarge(qint64 limit) {
    return QStringLiteral("a resposta passa do limite de %1 MB.").arg(limit / (1024 * 1024));
}

// One HTTP/1.x answer read from the bytes as they arrive: the body delimited
// by Content-Length, by chunks or by the close of the connection.
class TResponseReader {
public:
    explicit TResponseReader(qint64 bodyLimit) : m_bodyLimit(bodyLimit) {}

    // Takes the bytes that arrived; true once the answer is complete.
    bool Feed(const QByteArray& data) {
        m_started = m_started || !data.isEmpty();
        // Nothing pending, as with most answers: share the bytes rather than copy them.
        if (m_in.isEmpty())
            m_in = data;
        else
            m_in += data;
        for (;;) {
            switch (m_state) {
            case TState::Body:
            case TState::ChunkData: {
                const qint64 take = std::min<qint64>(m_remaining, m_in.size() - m_pos);
                m_body.append(m_in.constData() + m_pos, take);
                m_pos += take;
                m_remaining -= take;
                if (m_remaining > 0)
                    return Pause();
                m_state = m_state == TState::Body ? TState::Done : TState::ChunkEnd;
                break;
            }
            case TState::UntilClose:
                if (m_body.size() + (m_in.size() - m_pos) > m_bodyLimit)
                    throw TMalformed{TooLarge(m_bodyLimit)};
                m_body.append(m_in.constData() + m_pos, m_in.size() - m_pos);
                m_pos = m_in.size();
                return Pause();
            case TState::Done:
                // Bytes past the answer put the connection out of step with our requests.
                m_outOfStep = m_pos < m_in.size();
                return true;
            default: {
                QByteArrayView line;
                if (!NextLine(line))
                    return Pause();
                Line(line);
            }
            }
        }
    }

    // The connection closed: true when that ends the answer (a body delimited by the close).
    bool FinishAtClose() {
        if (m_state == TState::UntilClose)
            m_state = TState::Done;
        return m_state == TState::Done;
    }

    bool Started() const { return m_started; }
    int Status() const { return m_status; }
    const QByteArray& Reason() const { return m_reason; }
    QByteArray TakeBody() { return std::move(m_body); }
    // Whether the connection may carry the next request.
    bool KeepAlive() const { return !m_close && (!m_http10 || m_keepAliveToken) && !m_outOfStep; }
    // How long the server keeps the connection idle, when it said; -1 otherwise.
    qint64 KeepAliveMs() const { return m_keepAliveMs; }

private:
    enum class TState { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, UntilClose, Done };

    bool Pause() {
        if (m_pos == m_in.size())
            m_in.clear();
        else
            m_in.remove(0, m_pos);
        m_pos = 0;
        return false;
    }

    // The next line, without its line end; false when it has not arrived whole.
    bool NextLine(QByteArrayView& line) {
        const qsizetype end = m_in.indexOf('\n', m_pos);
        const qsizetype length = (end < 0 ? m_in.size() : end) - m_pos;
        const bool head = m_state == TState::StatusLine || m_state == TState::Headers || m_state == TState::Trailers;
        if ((head ? m_headBytes : 0) + length > kHeadLimit)
            throw TMalformed{QStringLiteral("cabeçalho da resposta longo demais.")};
        if (end < 0)
            return false;
        line = QByteArrayView(m_in).sliced(m_pos, length);
        if (line.endsWith('\r'))
            line.chop(1);
        m_pos = end + 1;
        if (head)
            m_headBytes += length + 1;
        return true;
    }

    void Line(QByteArrayView line) {
        switch (m_state) {
        case TState::StatusLine:
            return StatusLine(line);
        case TState::Headers:
            return line.isEmpty() ? EndOfHead() : Header(line);
        case TState::ChunkSize: {
            const qsizetype extension = line.indexOf(';');
            const qint64 size = Count((extension < 0 ? line : line.first(extension)).trimmed(), 16, kCountLimit);
            if (size < 0)
                throw TMalformed{QStringLiteral("tamanho de parte inválido na resposta.")};
            if (size > m_bodyLimit - m_body.size())
                throw TMalformed{TooLarge(m_bodyLimit)};
            m_remaining = size;
            m_state = size == 0 ? TState::Trailers : TState::ChunkData;
            return;
        }
        case TState::ChunkEnd:
            if (!line.isEmpty())
                throw TMalformed{QStringLiteral("parte da resposta sem o fim de linha.")};
            m_state = TState::ChunkSize;
            return;
        case TState::Trailers:
            if (line.isEmpty())
                m_state = TState::Done;
            return;
        default:
            return;
        }
    }

    // "HTTP/1.1 200 OK"
    void StatusLine(QByteArrayView line) {
        const bool version = line.size() >= 12 && line.startsWith("HTTP/1.") && (line[7] == '0' || line[7] == '1') &&
                             line[8] == ' ' && (line.size() == 12 || line[12] == ' ');
        const qint64 status = version ? Count(line.sliced(9, 3), 10, 999) : -1;
        if (status < 100)
            throw TMalformed{QStringLiteral("linha de estado inválida na resposta.")};
        m_status = static_cast<int>(status);
        m_http10 = line[7] == '0';
        m_reason = line.size() > 13 ? line.sliced(13).toByteArray().left(80) : QByteArray();
        m_state = TState::Headers;
    }

    void Header(QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        const QByteArrayView name = colon > 0 ? line.first(colon) : QByteArrayView();
        if (name.isEmpty() || name.contains(' ') || name.contains('\t'))
            throw TMalformed{QStringLiteral("cabeçalho inválido na resposta.")};
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (SameName(name, "Content-Length")) {
            const qint64 length = Count(value, 10, kCountLimit);
            if (length < 0 || (m_contentLength >= 0 && length != m_contentLength))
                throw TMalformed{QStringLiteral("Content-Length inválido na resposta.")};
            m_contentLength = length;
        } else if (SameName(name, "Transfer-Encoding")) {
            if (!SameName(value, "chunked"))
                throw TMalformed{QStringLiteral("codificação de transferência não aceita: %1")
                                     .arg(QString::fromLatin1(value.toByteArray().left(40)))};
            m_chunked = true;
        } else if (SameName(name, "Connection")) {
            ForEachItem(value, [this](QByteArrayView option) {
                m_close = m_close || SameName(option, "close");
                m_keepAliveToken = m_keepAliveToken || SameName(option, "keep-alive");
            });
        } else if (SameName(name, "Keep-Alive")) {
            ForEachItem(value, [this](QByteArrayView parameter) {
                if (parameter.size() > 8 && SameName(parameter.first(8), "timeout=")) {
                    const qint64 seconds = Count(parameter.sliced(8), 10, 24 * 3600);
                    m_keepAliveMs = seconds < 0 ? -1 : seconds * 1000;
                }
            });
        }
    }

    void EndOfHead() {
        if (m_status < 200 && m_status != 101) {
            // An interim answer ("100 Continue"): the final one follows.
            m_contentLength = -1;
            m_chunked = m_close = m_keepAliveToken = false;
            m_state = TState::StatusLine;
            return;
        }
        if (m_status == 101)
            throw TMalformed{QStringLiteral("o servidor trocou de protocolo.")};
        if (m_status == 204 || m_status == 304) {
            m_state = TState::Done;
        } else if (m_chunked) {
            // Both framings at once: read the chunks, but trust the connection no further.
            m_close = m_close || m_contentLength >= 0;
            m_state = TState::ChunkSize;
        } else if (m_contentLength >= 0) {
            if (m_contentLength > m_bodyLimit)
                throw TMalformed{TooLarge(m_bodyLimit)};
            m_body.reserve(std::min<qint64>(m_contentLength, 1024 * 1024));
            m_remaining = m_contentLength;
            m_state = m_contentLength == 0 ? TState::Done : TState::Body;
        } else {
            m_close = true;
            m_state = TState::UntilClose;
        }
    }

    const qint64 m_bodyLimit;
    TState m_state = TState::StatusLine;
    QByteArray m_in;
    qsizetype m_pos = 0;
    qsizetype m_headBytes = 0;
    bool m_started = false;
    int m_status = 0;
    QByteArray m_reason;
    bool m_http10 = false;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    bool m_close = false;
    bool m_keepAliveToken = false;
    qint64 m_keepAliveMs = -1;
    bool m_outOfStep = false;
    qint64 m_remaining = 0;
    QByteArray m_body;
};

// "VERB /path?query HTTP/1.1" and the few headers the server needs.
QByteArray RequestBytes(const QByteArray& verb, const QUrl& url, const QByteArray* body) {
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/'))
        target.prepend('/');
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    QByteArray request;
    request.reserve(target.size() + host.size() + 128 + (body ? body->size() : 0));
    request += verb + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (body)
        request +=
            "Content-Type: application/json; charset=utf-8\r\nContent-Length: " + QByteArray::number(body->size()) +
            "\r\n";
    request += "Connection: keep-alive\r\n\r\n";
    if (body)
        request += *body;
    return request;
}

}  // namespace HttpWire

struct THttpClient::TTransportError {
    TFailure Failure;
    QString Detail;
    // Failed on the connection before any byte of the answer came: a repeatable request may go again.
    bool BeforeAnswer = false;
};

struct THttpClient::TAnswer {
    int Status = 0;
    QByteArray Reason;
    QByteArray Body;
};

THttpClient::THttpClient() = default;

THttpClient::~THttpClient() {
    if (m_socket)
        QObject::disconnect(m_socket.get(), nullptr, nullptr, nullptr);
}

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
    struct CallReset {
        THttpClient& client;
        ~CallReset() {
            client.m_busy = false;
            client.m_loop = nullptr;
        }
    } reset{*this};

    if (url.scheme() != QLatin1String("http") || url.host().isEmpty())
        throw EQuorError(
            FailureText(url, TFailure::Other, QStringLiteral("endereço não aceito: %1").arg(url.toDisplayString())));
    const QByteArray request = HttpWire::RequestBytes(verb, url, body);

    // Made before the socket: a thread that has no event dispatcher yet gets one here.
    QEventLoop loop;
    m_loop = &loop;
    m_expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [this] {
        m_expired = true;
        Wake();
    });
    deadline.start(m_timeoutMs);

    TAnswer answer;
    try {
        for (bool again = false;; again = true) {
            const bool reused = Connect(url.host(), url.port(80));
            try {
                answer = Exchange(request);
                break;
            } catch (const TTransportError& error) {
                // The server may have closed the kept connection just as the
                // request left. Only a GET may go again: a write that was
                // stored but not answered must not be stored twice.
                if (!error.BeforeAnswer || !reused || again || verb != "GET")
                    throw;
            }
        }
    } catch (const TTransportError& error) {
        throw EQuorError(FailureText(url, error.Failure, error.Detail));
    }
    if (answer.Status < 200 || answer.Status > 299)
        throw EQuorError(FailureText(url, TFailure::Other,
                                     QStringLiteral("o servidor respondeu HTTP %1 %2")
                                         .arg(answer.Status)
                                         .arg(QString::fromLatin1(answer.Reason))
                                         .trimmed()));
    return std::move(answer.Body);
}

bool THttpClient::Connect(const QString& host, int port) {
    if (!m_socket) {
        m_socket = std::make_unique<QTcpSocket>();
        // Each of these may end a wait; the waits themselves look at the socket.
        const auto wake = [this] { Wake(); };
        QObject::connect(m_socket.get(), &QTcpSocket::readyRead, m_socket.get(), wake);
        QObject::connect(m_socket.get(), &QTcpSocket::stateChanged, m_socket.get(), wake);
        QObject::connect(m_socket.get(), &QTcpSocket::errorOccurred, m_socket.get(), wake);
    } else if (m_socket->thread() != QThread::currentThread()) {
        // Its notifications go to the thread that made it, which is not waiting for them.
        throw TTransportError{TFailure::Other, QStringLiteral("o cliente HTTP foi criado em outra thread.")};
    }

    if (m_socket->state() == QAbstractSocket::ConnectedState && host == m_host && port == m_port) {
        // What arrived while the connection sat idle: the server's close, or bytes out of step.
        m_loop->processEvents(QEventLoop::ExcludeUserInputEvents);
        const bool fresh = m_keepAliveMs < 0 || m_idle.elapsed() < m_keepAliveMs - HttpWire::kKeepAliveMarginMs;
        if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0 && fresh)
            return true;
    }

    Drop();
    m_host = host;
    m_port = port;
    m_socket->connectToHost(host, static_cast<quint16>(port));
    while (m_socket->state() != QAbstractSocket::ConnectedState) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            throw TTransportError{m_socket->error() == QAbstractSocket::ConnectionRefusedError ? TFailure::Refused
                                                                                               : TFailure::Other,
                                  m_socket->errorString()};
        Wait();
    }
    // A request leaves in one write; nothing is gained by holding it back.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return false;
}

THttpClient::TAnswer THttpClient::Exchange(const QByteArray& request) {
    HttpWire::TResponseReader reader(kBodyLimit);
    try {
        m_socket->write(request);
        m_socket->flush();
        for (;;) {
            if (m_socket->bytesAvailable() > 0) {
                if (reader.Feed(m_socket->readAll()))
                    break;
                continue;
            }
            if (m_socket->state() != QAbstractSocket::ConnectedState) {
                if (reader.FinishAtClose())
                    break;
                if (reader.Started())
                    throw TTransportError{TFailure::Other,
                                          QStringLiteral("a conexão foi fechada antes do fim da resposta.")};
                throw TTransportError{m_socket->error() == QAbstractSocket::RemoteHostClosedError
                                          ? TFailure::ClosedWithoutAnswer
                                          : TFailure::Other,
                                      m_socket->errorString(), true};
            }
            Wait();
        }
    } catch (const HttpWire::TMalformed& malformed) {
        Drop();
        throw TTransportError{TFailure::Other, malformed.What};
    } catch (const TTransportError&) {
        Drop();
        throw;
    }
    if (reader.KeepAlive()) {
        m_idle.start();
        m_keepAliveMs = reader.KeepAliveMs();
    } else {
        Drop();
    }
    return TAnswer{reader.Status(), reader.Reason(), reader.TakeBody()};
}

void THttpClient::Wait() {
    if (m_expired) {
        // A late answer would arrive out of step with the next request.
        Drop();
        throw TTransportError{TFailure::Expired, QString()};
    }
    m_loop->exec(QEventLoop::ExcludeUserInputEvents);
}

void THttpClient::Wake() {
    if (m_loop)
        m_loop->quit();
}

void THttpClient::Drop() {
    if (m_socket)
        m_socket->abort();
    m_keepAliveMs = -1;
}

QString THttpClient::FailureText(const QUrl& url, TFailure failure, const QString& detail) const {
    const QString server = url.host() + QLatin1Char(':') + QString::number(url.port(80));
    switch (failure) {
    case TFailure::Expired:
        return QStringLiteral("O servidor %1 não respondeu em %2 segundos. A operação pode não ter sido concluída: "
                              "confira antes de repetir.")
            .arg(server)
            .arg(m_timeoutMs / 1000.0, 0, 'f', m_timeoutMs % 1000 == 0 ? 0 : 1);
    case TFailure::Refused:
        return QStringLiteral("O servidor %1 não está atendendo (conexão recusada). Verifique se ele está em "
                              "execução.")
            .arg(server);
    case TFailure::ClosedWithoutAnswer:
        return QStringLiteral("O servidor %1 fechou a conexão sem responder. A operação pode não ter sido "
                              "concluída: confira antes de repetir.")
            .arg(server);
    case TFailure::Other:
        break;
    }
    return QStringLiteral("Falha na comunicação com o servidor %1: %2").arg(server, detail);
}
