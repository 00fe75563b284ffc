#pragma once

// A PostgreSQL server of this test program alone (scripts/dbservers
// start-postgres in a temporary folder), so that restarting it or killing a
// quor-server in the middle of its writes disturbs no other test. The schema
// and the demo data are stored by quor-server itself (--init-schema
// --seed-demo); the test reads what reached the database on a connection of
// its own.

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/DbFixture.h"
#include "support/LocalAuthority.h"
#include "util/QuorError.h"

class TPostgresDescartavel : public ::testing::Environment {
public:
    static TPostgresDescartavel& Instancia() {
        static auto* const instancia =
            static_cast<TPostgresDescartavel*>(::testing::AddGlobalTestEnvironment(new TPostgresDescartavel));
        return *instancia;
    }

    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        const QString saida = Script(QStringLiteral("start-postgres"));
        // The export lines: NAME=value pairs without blanks or quotes.
        static const QRegularExpression par(QStringLiteral("(QUOR_TEST_PG_\\w+)=(\\S+)"));
        for (auto it = par.globalMatch(saida); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            qputenv(m.captured(1).toLatin1().constData(), m.captured(2).toLocal8Bit());
        }
        m_parametros = QDir(m_pasta.path()).filePath(QStringLiteral("params.txt"));
        QFile arquivo(m_parametros);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Text));
        arquivo.write(DbFixture::LinhasParametros(QStringLiteral("Postgres")).join(QLatin1Char('\n')).toUtf8());
        arquivo.close();

        // Its invoices are authorized by a local authority of its own, for as long as it lives.
        m_autoridade = std::make_unique<TLocalAuthority>();
        m_autoridade->PrepareDemo(m_pasta.path(), Configuracao());
        QProcess preparo;
        preparo.start(QStringLiteral(QUOR_SERVER_BINARY),
                      OpcoesServidor() + QStringList{QStringLiteral("--data"), m_pasta.path(),
                                                     QStringLiteral("--init-schema"), QStringLiteral("--seed-demo")});
        ASSERT_TRUE(preparo.waitForFinished(180000));
        ASSERT_EQ(preparo.exitCode(), 0) << preparo.readAllStandardError().toStdString();

        m_banco = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("faults-pg"));
        m_banco.setHostName(QString::fromLocal8Bit(qgetenv("QUOR_TEST_PG_HOST")));
        m_banco.setPort(qEnvironmentVariableIntValue("QUOR_TEST_PG_PORT"));
        m_banco.setDatabaseName(QString::fromLocal8Bit(qgetenv("QUOR_TEST_PG_DATABASE")));
        m_banco.setUserName(QString::fromLocal8Bit(qgetenv("QUOR_TEST_PG_USER")));
        m_banco.setPassword(QString::fromLocal8Bit(qgetenv("QUOR_TEST_PG_PASSWORD")));
        ASSERT_TRUE(m_banco.open()) << m_banco.lastError().text().toStdString();
    }

    void TearDown() override {
        m_banco.close();
        m_banco = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("faults-pg"));
        Script(QStringLiteral("stop"));
        m_autoridade.reset();
    }

    // What quor-server needs to serve from this database.
    QStringList OpcoesServidor() const {
        return {QStringLiteral("--database"),        QStringLiteral("Postgres"),
                QStringLiteral("--database-params"), m_parametros,
                QStringLiteral("--config"),          Configuracao()};
    }
    QString Configuracao() const { return QDir(m_pasta.path()).filePath(QStringLiteral("QuorServer.ini")); }

    // Fast shutdown (every client loses its connection), then the same data folder and port.
    void Reiniciar() { Script(QStringLiteral("restart-postgres")); }

    // The test's own connection; the restart breaks it too, so it is opened again.
    QSqlDatabase& Banco() {
        QSqlQuery teste(m_banco);
        if (!teste.exec(QStringLiteral("SELECT 1"))) {
            m_banco.close();
            m_banco.open();
        }
        return m_banco;
    }

    QVariant Valor(const QString& sql) {
        QSqlQuery query(Banco());
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

private:
    QString Script(const QString& comando) {
        QProcess script;
        script.start(QStringLiteral(QUOR_DBSERVERS_SCRIPT), {comando, QDir(m_pasta.path()).filePath("servidores")});
        if (!script.waitForFinished(180000) || script.exitCode() != 0)
            throw EQuorError(QStringLiteral("dbservers %1 falhou:\n%2")
                                 .arg(comando, QString::fromLocal8Bit(script.readAllStandardError())));
        return QString::fromLocal8Bit(script.readAllStandardOutput());
    }

    QTemporaryDir m_pasta;
    std::unique_ptr<TLocalAuthority> m_autoridade;
    QString m_parametros;
    QSqlDatabase m_banco;
};
