#pragma once

// A real quor-server process on loopback for the REST tests: started with a
// free port and the given options, ready when it prints its ready line,
// stopped with SIGTERM.

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "util/QuorError.h"

class TServerProcess {
public:
    // Options beyond --port 0; dataDir empty: a temporary folder of its own;
    // environment: variables set for the server beside those of the test (TZ, say).
    explicit TServerProcess(const QStringList& options, const QString& dataDir = QString(),
                            const QStringList& environment = {}) {
        m_dataDir = dataDir.isEmpty() ? m_temporary.path() : dataDir;
        m_process.setProgram(QStringLiteral(QUOR_SERVER_BINARY));
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString& variable : environment)
            variables.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        m_process.setProcessEnvironment(variables);
        m_process.setArguments(
            QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_dataDir} + options);
        m_process.start();
        if (!m_process.waitForStarted(30000))
            throw EQuorError(QStringLiteral("quor-server não iniciou: %1").arg(m_process.errorString()));
        static const QRegularExpression ready(QStringLiteral("ready on http://[^:]+:(\\d+)/"));
        static const QRegularExpression password(QStringLiteral("login demo, password (\\S+)"));
        // Start-up runs the schema and the seed under the sanitizers: allow it time.
        while (m_port == 0) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(120000))
                throw EQuorError(QStringLiteral("quor-server não ficou pronto: %1")
                                     .arg(QString::fromUtf8(m_process.readAllStandardError())));
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_stdout += line + QLatin1Char('\n');
                if (const QRegularExpressionMatch match = password.match(line); match.hasMatch())
                    m_password = match.captured(1);
                if (const QRegularExpressionMatch match = ready.match(line); match.hasMatch())
                    m_port = match.captured(1).toInt();
            }
        }
    }

    ~TServerProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(30000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int Port() const { return m_port; }
    QString DataDir() const { return m_dataDir; }
    QString DemoPassword() const { return m_password; }
    QString Stdout() const { return m_stdout; }
    QString BaseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1/datasnap/restQuor/TController/ObjetoJson/").arg(m_port);
    }

    // SIGTERM; the exit code, or -1 when it did not end normally in time.
    int Stop() {
        m_process.terminate();
        if (!m_process.waitForFinished(60000) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    // SIGKILL, as a crash or the machine's own killer ends it: no clean-up of any kind.
    void Kill() {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    qint64 ProcessId() const { return m_process.processId(); }
    // SIGTERM without waiting; WaitFinished() then gives the exit code as Stop() does.
    void Terminate() { m_process.terminate(); }
    int WaitFinished() {
        if (!m_process.waitForFinished(60000) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    // Waits until the log holds the text; false when it did not come.
    bool WaitForLog(const QString& text) {
        for (int attempt = 0; attempt < 600 && !Log().contains(text); ++attempt) {
            m_process.setReadChannel(QProcess::StandardError);
            m_process.waitForReadyRead(100);
            m_process.setReadChannel(QProcess::StandardOutput);
        }
        return Log().contains(text);
    }
    // What the server wrote to standard error so far (its log).
    QString Log() {
        m_stderr += QString::fromUtf8(m_process.readAllStandardError());
        return m_stderr;
    }

private:
    QTemporaryDir m_temporary;
    QString m_dataDir;
    QProcess m_process;
    int m_port = 0;
    QString m_password;
    QString m_stdout;
    QString m_stderr;
};
