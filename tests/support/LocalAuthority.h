#pragma once

// A real quor-autoridade on loopback for tests: started in a temporary data
// folder (or a given one) on free ports, ready when it prints its ready line,
// stopped with SIGTERM. The test target defines QUOR_AUTHORITY_BINARY (the
// program's path) and depends on quor-autoridade:
//
//   target_compile_definitions(t PRIVATE QUOR_AUTHORITY_BINARY="$<TARGET_FILE:quor-autoridade>")
//   add_dependencies(t quor-autoridade)
//
// Use:
//   TLocalAuthority authority;                       // running
//   authority.IssueCertificate(dir + "/loja.pfx", "MERCADO QUOR LTDA", "11222333000181");
//   // point the till or server at authority.Url() with authority.CaFile() as the trusted CA,
//   // the .pfx as its A1 (its password is in loja.senha, beside it)
//   authority.RejectNext(110);                       // the next good document is denied
//   authority.State();                               // what it has judged
//
// Every method throws EQuorError when the program does not do what it asks.

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <httplib.h>
#include <vector>

#include "fiscal/DadosDemonstracao.h"
#include "util/QuorError.h"

#ifndef QUOR_AUTHORITY_BINARY
#error "QUOR_AUTHORITY_BINARY must name the quor-autoridade program (see tests/support/LocalAuthority.h)"
#endif

class TLocalAuthority {
public:
    // A document as the authority answered it.
    struct TDocument {
        QString Key;     // chNFe
        int Number = 0;  // nNF
        int Series = 0;
        int Status = 0;    // cStat
        QString Protocol;  // nProt; empty for a rejection
    };

    // An event it registered.
    struct TEvent {
        QString Key;                    // chNFe
        int Type = 0;                   // tpEvento
        int Sequence = 0;               // nSeqEvento
        int Status = 0;                 // cStat: 135, or 155 late
        QString Protocol;               // nProt of the event
        QString AuthorizationProtocol;  // the nProt of the authorization it names
    };

    // Starts it; pDataDir empty: a temporary folder of its own, removed at the end.
    explicit TLocalAuthority(const QString& pDataDir = QString())
        : m_dataDir(pDataDir.isEmpty() ? m_temporary.path() : pDataDir) {
        Start();
    }
    ~TLocalAuthority() { Stop(); }
    TLocalAuthority(const TLocalAuthority&) = delete;
    TLocalAuthority& operator=(const TLocalAuthority&) = delete;

    // "https://127.0.0.1:PORT": the web services are Url() + "/NFeAutorizacao4" and the like.
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    int Port() const { return m_port; }
    int ControlPort() const { return m_controlPort; }
    QString DataDir() const { return m_dataDir; }
    // The test CA's certificate (PEM): the one to trust for the server, and the issuer of the stores' A1.
    QString CaFile() const { return m_dataDir + QStringLiteral("/ac.pem"); }

    // Issues an A1 for the company by the test CA into pPfx; its password goes
    // to the file beside it ("loja.pfx" → "loja.senha", CertificatePassword).
    void IssueCertificate(const QString& pPfx, const QString& pName, const QString& pCnpj) const {
        QProcess issue;
        issue.setProcessChannelMode(QProcess::MergedChannels);
        issue.start(QStringLiteral(QUOR_AUTHORITY_BINARY),
                    {QStringLiteral("--data"), m_dataDir, QStringLiteral("--issue-certificate"), pPfx,
                     QStringLiteral("--name"), pName, QStringLiteral("--cnpj"), pCnpj});
        if (!issue.waitForFinished(120000) || issue.exitStatus() != QProcess::NormalExit || issue.exitCode() != 0)
            throw EQuorError(
                QStringLiteral("quor-autoridade não emitiu o certificado: %1").arg(QString::fromUtf8(issue.readAll())));
    }

    // A demo store whose invoices this authority authorizes: the demo company's A1, issued by the test CA, where
    // the demo data of pDataDir looks for its certificate (call it before the demo data is made), and
    // [Autorizador] in the settings file of the process that transmits.
    void PrepareDemo(const QString& pDataDir, const QString& pSettingsFile) const {
        QDir().mkpath(pDataDir);
        IssueCertificate(QDir(pDataDir).filePath(QStringLiteral("certificado-demonstracao.pfx")),
                         DadosDemonstracao::Company().RazaoSocial, DadosDemonstracao::Company().Cnpj);
        QSettings settings(pSettingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Autorizador/Url"), Url());
        settings.setValue(QStringLiteral("Autorizador/CertificadoCA"), CaFile());
        settings.sync();
    }

    // For N seconds every request's connection is closed without an answer (0: back up now).
    void Down(int pSeconds) { Control(QStringLiteral("down=%1").arg(pSeconds)); }
    // Every answer waits N seconds (0: at once).
    void Slow(int pSeconds) { Control(QStringLiteral("slow=%1").arg(pSeconds)); }
    // Every batch answered by receipt (103), whatever its indSinc.
    void Async(bool pOn) { Control(QStringLiteral("async=%1").arg(pOn ? 1 : 0)); }
    // The next document that passes the checks is denied (110, 301, 302) or rejected with the code.
    void RejectNext(int pCode) { Control(QStringLiteral("reject=%1").arg(pCode)); }
    // The next authorization or event is recorded, its answer never sent.
    void LoseNextAnswer() { Control(QStringLiteral("lose-answer=1")); }
    // The next authorization or event is recorded, its answer never sent, and then every request goes
    // unanswered for N seconds: the outage in which a till cannot settle what it sent.
    void LoseNextAnswerThenDown(int pSeconds) { Control(QStringLiteral("lose-then-down=%1").arg(pSeconds)); }
    // A document may be cancelled up to N minutes after its authorization (30 at the start and after Reset).
    void CancelDeadline(int pMinutes) { Control(QStringLiteral("cancel-deadline=%1").arg(pMinutes)); }
    // Past the deadline a cancellation is registered late (155) instead of refused (501).
    void LateCancel(bool pOn) { Control(QStringLiteral("late-cancel=%1").arg(pOn ? 1 : 0)); }
    // Forgets every document and switch.
    void Reset() { Control(QStringLiteral("reset=1")); }

    // Every document it knows, in the order received.
    std::vector<TDocument> State() const {
        std::vector<TDocument> documents;
        for (const QJsonValue& v : StateObject().value("documentos").toArray()) {
            const QJsonObject o = v.toObject();
            documents.push_back({o.value("chNFe").toString(), o.value("nNF").toInt(), o.value("serie").toInt(),
                                 o.value("cStat").toInt(), o.value("nProt").toString()});
        }
        return documents;
    }

    // Every event it registered, in order.
    std::vector<TEvent> Events() const {
        std::vector<TEvent> events;
        for (const QJsonValue& v : StateObject().value("eventos").toArray()) {
            const QJsonObject o = v.toObject();
            events.push_back({o.value("chNFe").toString(), o.value("tpEvento").toInt(), o.value("nSeqEvento").toInt(),
                              o.value("cStat").toInt(), o.value("nProt").toString(), o.value("nProtNFe").toString()});
        }
        return events;
    }

    // A range of numbers it voided.
    struct TVoiding {
        int Series = 0;
        int From = 0;
        int To = 0;
        QString Protocol;
    };
    std::vector<TVoiding> Voidings() const {
        std::vector<TVoiding> voidings;
        for (const QJsonValue& v : StateObject().value("inutilizacoes").toArray()) {
            const QJsonObject o = v.toObject();
            voidings.push_back({o.value("serie").toInt(), o.value("nNFIni").toInt(), o.value("nNFFin").toInt(),
                                o.value("nProt").toString()});
        }
        return voidings;
    }

    // Stops it (SIGTERM) and starts it again on the same folder, on new ports.
    void Restart() {
        if (Stop() != 0)
            throw EQuorError(QStringLiteral("quor-autoridade não parou limpo: %1").arg(Log()));
        Start();
    }

    // SIGTERM; its exit code, or -1 when it did not end normally in time.
    int Stop() {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        m_process.terminate();
        if (!m_process.waitForFinished(60000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // What it wrote to standard error so far (one line per request and switch).
    QString Log() {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }

private:
    QJsonObject StateObject() const {
        httplib::Client client("127.0.0.1", m_controlPort);
        const httplib::Result result = client.Get("/state");
        if (!result || result->status != 200)
            throw EQuorError(QStringLiteral("quor-autoridade não deu seu estado"));
        return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    }

    void Start() {
        m_port = m_controlPort = 0;
        m_process.setProgram(QStringLiteral(QUOR_AUTHORITY_BINARY));
        m_process.setArguments({QStringLiteral("--data"), m_dataDir, QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--control-port"), QStringLiteral("0")});
        m_process.start();
        if (!m_process.waitForStarted(30000))
            throw EQuorError(QStringLiteral("quor-autoridade não iniciou: %1").arg(m_process.errorString()));
        static const QRegularExpression ready(
            QStringLiteral("pronto em https://127\\.0\\.0\\.1:(\\d+) \\(controle http://127\\.0\\.0\\.1:(\\d+)\\)"));
        // The first start makes the CA and the server's keys under the sanitizers: allow it time.
        while (m_port == 0) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(120000))
                throw EQuorError(QStringLiteral("quor-autoridade não ficou pronto: %1").arg(Log()));
            while (m_process.canReadLine()) {
                const QRegularExpressionMatch match = ready.match(QString::fromUtf8(m_process.readLine()));
                if (match.hasMatch()) {
                    m_port = match.captured(1).toInt();
                    m_controlPort = match.captured(2).toInt();
                }
            }
        }
    }

    void Control(const QString& pParameters) {
        httplib::Client client("127.0.0.1", m_controlPort);
        const httplib::Result result =
            client.Post("/control", pParameters.toStdString(), "application/x-www-form-urlencoded");
        if (!result || result->status != 200)
            throw EQuorError(QStringLiteral("quor-autoridade recusou %1: %2")
                                 .arg(pParameters, result ? QString::fromStdString(result->body) : QString()));
    }

    QTemporaryDir m_temporary;
    QString m_dataDir;
    QProcess m_process;
    int m_port = 0;
    int m_controlPort = 0;
    QString m_log;
};
