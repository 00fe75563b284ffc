/*
 * Serves the local authority over two listeners: an HTTPS server with mutual TLS, whose one POST
 * route hands each request's path and body to TAuthority::Handle, and a plain-HTTP control server,
 * whose /control and /state routes change and read the test switches. Start builds the TLS
 * context, calls Route and binds both ports, and only then starts one thread per listener. Stop
 * sets m_stopping, stops both servers and joins the threads. The outage deadline, the slow seconds
 * and the outage armed for after a lost answer are atomics. The control handler writes them and
 * the HTTPS handler threads read them.
 */
#include "authority/AuthorityServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <httplib.h>

#include <openssl/ssl.h>
#include <sys/socket.h>

#include "authority/Authority.h"
#include "fiscal/Soap.h"
#include "util/QuorError.h"

namespace AuthorityServerAux {

// Milliseconds of the steady clock, so an outage set by down=N is not moved by changes to the wall
// clock; m_downUntil uses the same unit.
qint64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The connection of the request closed at once, both ways: the client reads
// the end of the stream where the answer should be. What the library then
// writes goes nowhere.
void Drop(const httplib::Request& pRequest) {
    // Only a TLS request has a socket to shut here; for any other request nothing happens.
    if (pRequest.ssl)
        ::shutdown(SSL_get_fd(pRequest.ssl), SHUT_RDWR);
}

void Log(const QString& pLine) {
    // Flushed after each line, so every request and control change shows at once even when stderr
    // is a pipe or a file.
    std::fprintf(stderr, "quor-autoridade: %s\n", pLine.toUtf8().constData());
    std::fflush(stderr);
}

// A whole number from a parameter, or nullopt when it is not one within the range.
std::optional<int> Number(const std::string& pText, int pMinimum, int pMaximum) {
    bool ok = false;
    // Blanks around the text are trimmed and the range is inclusive: " 30 " with 0..3600 gives 30,
    // while "abc", "1.5" or "-1" against a minimum of 0 give nullopt.
    const int value = QString::fromStdString(pText).trimmed().toInt(&ok);
    if (!ok || value < pMinimum || value > pMaximum)
        return std::nullopt;
    return value;
}

}  // namespace AuthorityServerAux

using namespace AuthorityServerAux;

// The authority is held by reference and must outlive the server; the files and settings are
// copied.
TAuthorityServer::TAuthorityServer(TAuthority& pAuthority, const AuthorityCertificates::TFiles& pFiles,
                                   const TSettings& pSettings)
    : m_authority(pAuthority), m_files(pFiles), m_settings(pSettings) {}

TAuthorityServer::~TAuthorityServer() {
    // The listener threads must be joined before the std::thread members are destroyed, since
    // destroying a joinable thread calls std::terminate.
    Stop();
}

void TAuthorityServer::Start() {
    const QByteArray certificate = m_files.Server.CertificateFile.toLocal8Bit();
    const QByteArray key = m_files.Server.KeyFile.toLocal8Bit();
    const QByteArray authority = m_files.Authority.CertificateFile.toLocal8Bit();
    // Any OpenSSL call that fails makes the callback return false, which leaves the server
    // invalid; the is_valid check below then throws.
    m_https = std::make_unique<httplib::SSLServer>([&](SSL_CTX& context) {
        // TLS 1.2, as the states' services: a refused client certificate then fails the handshake itself,
        // where TLS 1.3 would let the client believe it connected and fail its first read.
        if (SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION) != 1 ||
            SSL_CTX_set_max_proto_version(&context, TLS1_2_VERSION) != 1 ||
            SSL_CTX_use_certificate_chain_file(&context, certificate.constData()) != 1 ||
            SSL_CTX_use_PrivateKey_file(&context, key.constData(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(&context) != 1 ||
            SSL_CTX_load_verify_locations(&context, authority.constData(), nullptr) != 1)
            return false;
        // Clients are told which CA to answer with, and one without a certificate of it is refused.
        STACK_OF(X509_NAME)* names = SSL_load_client_CA_file(authority.constData());
        if (!names)
            return false;
        SSL_CTX_set_client_CA_list(&context, names);
        SSL_CTX_set_verify(&context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        // Limits how long a client's certificate chain may be when it is verified.
        SSL_CTX_set_verify_depth(&context, 2);
        return true;
    });
    if (!m_https->is_valid())
        throw EQuorError(
            QStringLiteral("Certificados do autorizador ilegíveis em %1").arg(m_files.Server.CertificateFile));
    m_control = std::make_unique<httplib::Server>();
    // Routes are installed before binding, so no request can reach a server that has no handlers
    // yet.
    Route();

    const std::string host = m_settings.Host.toStdString();
    // Port 0 lets the library pick a free port and returns it; a fixed port yields itself on
    // success and -1 on failure, so a taken 8443 leaves m_port at -1 and the throw names 8443.
    m_port = m_settings.Port == 0 ? m_https->bind_to_any_port(host)
                                  : (m_https->bind_to_port(host, m_settings.Port) ? m_settings.Port : -1);
    if (m_port <= 0)
        throw EQuorError(QStringLiteral("Porta %1 de %2 indisponível").arg(m_settings.Port).arg(m_settings.Host));
    m_controlPort = m_settings.ControlPort == 0
                        ? m_control->bind_to_any_port(host)
                        : (m_control->bind_to_port(host, m_settings.ControlPort) ? m_settings.ControlPort : -1);
    if (m_controlPort <= 0)
        throw EQuorError(
            QStringLiteral("Porta de controle %1 de %2 indisponível").arg(m_settings.ControlPort).arg(m_settings.Host));
    // The threads start only after both binds have succeeded, so a throw above leaves no thread
    // running; listen_after_bind blocks its thread until stop is called.
    m_httpsThread = std::thread([this] { m_https->listen_after_bind(); });
    m_controlThread = std::thread([this] { m_control->listen_after_bind(); });
}

void TAuthorityServer::Stop() {
    // Set first, so that a handler waiting in WaitSlow returns false and drops its connection
    // instead of holding up the join. A second call finds the threads no longer joinable and only
    // repeats the stop calls.
    m_stopping = true;
    if (m_https)
        m_https->stop();
    if (m_control)
        m_control->stop();
    if (m_httpsThread.joinable())
        m_httpsThread.join();
    if (m_controlThread.joinable())
        m_controlThread.join();
}

bool TAuthorityServer::Unavailable() const {
    return NowMs() < m_downUntil.load();
}

bool TAuthorityServer::WaitSlow() const {
    // Polls every 50 ms instead of sleeping the whole delay, so Stop cuts a wait short within
    // about 50 ms; slow=3 puts the deadline 3000 ms ahead, about 60 polls. With slow=0 the loop is
    // skipped and only m_stopping decides.
    const qint64 until = NowMs() + qint64(m_slowSeconds.load()) * 1000;
    while (NowMs() < until) {
        if (m_stopping)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !m_stopping;
}

void TAuthorityServer::Route() {
    // Request bodies above 4 MiB are refused before they reach the handler.
    m_https->set_payload_max_length(4 * 1024 * 1024);
    // The answer's headers and body go out in separate writes: with Nagle on, the second waits for the
    // client's delayed acknowledgement, some 40 ms per call.
    m_https->set_tcp_nodelay(true);
    m_https->set_logger([](const httplib::Request& pRequest, const httplib::Response& pResponse) {
        Log(QStringLiteral("%1 %2 %3")
                .arg(QString::fromStdString(pRequest.method), QString::fromStdString(pRequest.path))
                .arg(pResponse.status));
    });
    // Any single path segment of letters and digits matches; TAuthority::Handle decides from the
    // path which service answers.
    m_https->Post(R"(/[A-Za-z0-9]+)", [this](const httplib::Request& pRequest, httplib::Response& pResponse) {
        // The outage is checked before the slow wait, so a request made during an outage is
        // dropped at once and never reaches the authority.
        if (Unavailable()) {
            Log(QStringLiteral("fora do ar: conexão fechada sem resposta"));
            return Drop(pRequest);
        }
        // The wait comes before Handle, so a request dropped because the server is stopping is
        // never judged or recorded.
        if (!WaitSlow())
            return Drop(pRequest);
        const TAuthority::TAnswer answer =
            m_authority.Handle(QString::fromStdString(pRequest.path), QByteArray::fromStdString(pRequest.body));
        if (answer.Drop) {
            Log(QStringLiteral("resposta perdida de propósito (lose-answer)"));
            // The outage that follows a lost answer: the consultation that would settle it gets nothing either.
            if (const int seconds = m_downAfterLoss.exchange(0); seconds > 0)
                m_downUntil = NowMs() + qint64(seconds) * 1000;
            return Drop(pRequest);
        }
        pResponse.status = answer.HttpStatus;
        pResponse.set_content(answer.Body.toStdString(), Soap::kContentType);
    });

    m_control->Post("/control", [this](const httplib::Request& pRequest, httplib::Response& pResponse) {
        QStringList changed;
        const auto fail = [&pResponse](const QString& pWhy) {
            pResponse.status = 400;
            pResponse.set_content(pWhy.toStdString() + "\n", "text/plain; charset=utf-8");
        };
        // Checked whole before any takes effect: a bad request changes nothing.
        struct TSwitch {
            const char* Name;
            int Minimum, Maximum;
        };
        // Each accepted name with its inclusive range; lose-then-down needs at least 1 second.
        static const TSwitch kSwitches[] = {{"down", 0, 86400},    {"slow", 0, 3600},
                                            {"async", 0, 1},       {"reject", 0, 999},
                                            {"lose-answer", 0, 1}, {"lose-then-down", 1, 86400},
                                            {"reset", 0, 1},       {"cancel-deadline", 0, 525600},
                                            {"late-cancel", 0, 1}};
        std::map<std::string, int> values;
        // params holds both query and form parameters; a name given twice keeps its last value,
        // since the multimap yields equal names in the order they were inserted.
        for (const auto& [name, text] : pRequest.params) {
            const TSwitch* known = nullptr;
            for (const TSwitch& s : kSwitches)
                if (name == s.Name)
                    known = &s;
            if (!known)
                return fail(QStringLiteral("Chave desconhecida: %1").arg(QString::fromStdString(name)));
            const std::optional<int> value = Number(text, known->Minimum, known->Maximum);
            if (!value)
                return fail(QStringLiteral("%1 pede um número de %2 a %3")
                                .arg(QString::fromStdString(name))
                                .arg(known->Minimum)
                                .arg(known->Maximum));
            values[name] = *value;
        }
        // reset first, so that "reset=1&async=1" starts clean with receipts.
        if (values.count("reset") && values["reset"] == 1) {
            m_authority.Reset();
            m_downUntil = 0;
            m_slowSeconds = 0;
            m_downAfterLoss = 0;
        }
        // down=0 ends an outage at once; down=N starts a new one of N seconds from now and
        // replaces any earlier deadline.
        if (values.count("down"))
            m_downUntil = values["down"] == 0 ? 0 : NowMs() + qint64(values["down"]) * 1000;
        if (values.count("slow"))
            m_slowSeconds = values["slow"];
        if (values.count("async"))
            m_authority.SetAsync(values["async"] == 1);
        if (values.count("reject"))
            m_authority.RejectNext(values["reject"]);
        // lose-answer=0 and reset=0 are accepted but change nothing.
        if (values.count("lose-answer") && values["lose-answer"] == 1)
            m_authority.LoseNextAnswer();
        // Arms both the outage length and the lost answer, so the outage starts when that answer
        // is dropped, not now.
        if (values.count("lose-then-down")) {
            m_downAfterLoss = values["lose-then-down"];
            m_authority.LoseNextAnswer();
        }
        if (values.count("cancel-deadline"))
            m_authority.SetCancelDeadline(values["cancel-deadline"]);
        if (values.count("late-cancel"))
            m_authority.AcceptLateCancellation(values["late-cancel"] == 1);
        QJsonObject switches = QJsonDocument::fromJson(m_authority.SwitchesJson()).object();
        // The remaining outage is rounded up to whole seconds: 1500 ms left gives (1500 + 999) /
        // 1000 = 2, and a deadline already past gives 0.
        const qint64 down = m_downUntil.load() - NowMs();
        switches.insert(QStringLiteral("down"), down > 0 ? int((down + 999) / 1000) : 0);
        switches.insert(QStringLiteral("slow"), m_slowSeconds.load());
        // values is a std::map, so the log lists changes in name order, not in the order they were
        // applied. A POST with no parameters changes nothing and only answers the current
        // switches.
        for (const auto& [name, value] : values)
            changed << QStringLiteral("%1=%2").arg(QString::fromStdString(name)).arg(value);
        Log(QStringLiteral("controle: %1").arg(changed.join(QLatin1Char(' '))));
        pResponse.set_content(QJsonDocument(switches).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    });
    m_control->Get("/state", [this](const httplib::Request&, httplib::Response& pResponse) {
        pResponse.set_content(m_authority.StateJson().toStdString(), "application/json");
    });
}
