// What a real quor-server leaves on the disk: its data folder and the files in
// it closed to other users, on a fresh start and on a folder that an older
// release left open; the certificate's password beside the certificate and
// none in the database, a database that held one moved at start-up; and a
// relative --data found from where the server was started.

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include "ServerProcess.h"
#include "fiscal/CertificatePassword.h"
#include "model/RegisterClasses.h"
#include "support/CertificadoTeste.h"
#include "support/DbFixture.h"
#include "support/LoadDatabase.h"

namespace {

const QString kBanco = QStringLiteral(QUOR_TEST_BANCO);

bool Embedded() {
    return kBanco == QLatin1String("SQLite");
}

mode_t Mode(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 07777;
    return status.st_mode & 07777;
}

std::optional<QByteArray> Content(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The test's own connection to the database the server uses: the embedded
// file in its data folder, or the kind's shared test database.
class TDatabase {
public:
    explicit TDatabase(const QString& dataDir) {
        if (!Embedded())
            return;
        m_name = QUuid::createUuid().toString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(QDir(dataDir).filePath(QStringLiteral("quor.sqlite")));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            throw EQuorError(db.lastError().text());
    }
    ~TDatabase() {
        if (m_name.isEmpty())
            return;
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    QSqlDatabase Db() const {
        return Embedded() ? QSqlDatabase::database(m_name, false) : DbFixture::Banco(kBanco).Conexao().getConexao();
    }
    QVariant Value(const QString& sql, const QVariantList& values = {}) const {
        QSqlQuery query(Db());
        if (!query.prepare(sql))
            throw EQuorError(query.lastError().text() + QLatin1Char('\n') + sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw EQuorError(query.lastError().text() + QLatin1Char('\n') + sql);
        return query.next() ? query.value(0) : QVariant();
    }

private:
    QString m_name;
};

class DataAtRest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterClasses(); }

    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        // As a shell leaves it: the server must not count on the umask it is started with.
        m_umask = ::umask(022);
    }
    void TearDown() override { ::umask(m_umask); }

    // The options that point a server at the kind's shared test database.
    QStringList DatabaseOptions() {
        if (Embedded())
            return {};
        const QString params = m_root.filePath(QStringLiteral("params.txt"));
        QFile file(params);
        if (!file.exists() && file.open(QIODevice::WriteOnly | QIODevice::Text))
            file.write((DbFixture::LinhasParametros(kBanco).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return {QStringLiteral("--database"), kBanco, QStringLiteral("--database-params"), params};
    }

    QTemporaryDir m_root;
    mode_t m_umask = 022;
};

}  // namespace

TEST_F(DataAtRest, TheDataFolderAndItsFilesAreTheServersAlone) {
    if (!Embedded())
        GTEST_SKIP() << "the database of this kind is not kept in the data folder";
    const struct {
        const char* name;
        bool openedBefore;  // started once, then opened as an install with a loose umask leaves it
    } cases[] = {
        {"a fresh start", false},
        {"a start on a folder that an older release left open", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString data = m_root.filePath(QString::fromLatin1(c.openedBefore ? "aberta" : "nova"));
        if (c.openedBefore) {
            TServerProcess(QStringList{}, data).Stop();
            ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
            for (const QString& entry : QDir(data).entryList(QDir::Files | QDir::Hidden))
                ASSERT_EQ(::chmod(QFile::encodeName(QDir(data).filePath(entry)).constData(), 0666), 0);
        }
        TServerProcess server(QStringList{}, data);
        EXPECT_EQ(Mode(data), 0700u);
        const QStringList entries = QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const char* expected : {"quor.sqlite", "SQLite_DBExpress_conn.txt", "certificado-demonstracao.pfx",
                                     "certificado-demonstracao.senha"})
            EXPECT_TRUE(entries.contains(QString::fromLatin1(expected))) << expected;
        // The journals of a running server (-wal, -shm) included.
        for (const QString& entry : entries) {
            const QString path = QDir(data).filePath(entry);
            EXPECT_EQ(Mode(path), QFileInfo(path).isDir() ? 0700u : 0600u) << entry.toStdString();
        }
        if (c.openedBefore) {
            for (const QString& path : {data, QDir(data).filePath(QStringLiteral("quor.sqlite")),
                                        QDir(data).filePath(QStringLiteral("certificado-demonstracao.senha"))})
                EXPECT_TRUE(server.WaitForLog(path + QStringLiteral(" was open to other users (mode 0")))
                    << path.toStdString() << "\n"
                    << server.Log().toStdString();
        } else {
            EXPECT_FALSE(server.Log().contains(QStringLiteral("was open to other users")))
                << server.Log().toStdString();
        }
    }
}

// The seed keeps the certificate's password beside the certificate; a database
// that holds one in clear, as an older release left it, has it moved there at
// the next start, and it still opens the certificate.
TEST_F(DataAtRest, APasswordInTheDatabaseMovesBesideTheCertificateAtStart) {
    const QString data = m_root.filePath(QStringLiteral("dados"));
    if (Embedded())
        TServerProcess(QStringList{}, data).Stop();
    else
        LoadDatabase::Reset(DbFixture::Banco(kBanco).Conexao(), data);
    const TDatabase database(data);
    const auto column = [&database] {
        return database.Value(QStringLiteral("SELECT CERTIFICADO_DIGITAL_SENHA FROM NFE_CONFIGURACAO")).toString();
    };
    const QString certificate =
        database.Value(QStringLiteral("SELECT CERTIFICADO_DIGITAL_CAMINHO FROM NFE_CONFIGURACAO")).toString();
    const QString file = CertificatePassword::FileFor(certificate);
    EXPECT_TRUE(column().isEmpty());
    const std::optional<QByteArray> seeded = Content(file);
    ASSERT_TRUE(seeded.has_value()) << file.toStdString();
    const QString password = QString::fromUtf8(*seeded);
    ASSERT_GE(password.size(), 20);
    EXPECT_EQ(Mode(file), 0600u);

    database.Value(QStringLiteral("UPDATE NFE_CONFIGURACAO SET CERTIFICADO_DIGITAL_SENHA = ?"), {password});
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(column(), password);

    TServerProcess server(DatabaseOptions(), data);
    EXPECT_TRUE(column().isEmpty());
    EXPECT_EQ(Content(file), password.toUtf8());
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_TRUE(server.WaitForLog(file)) << server.Log().toStdString();
    EXPECT_FALSE(server.Log().contains(password));
    EXPECT_FALSE(server.Stdout().contains(password));
    const auto [rc, output] = CertificadoTeste::Rodar(
        QStringLiteral("openssl"),
        {"pkcs12", "-in", certificate, "-nokeys", "-passin", "env:QUOR_TESTE_SENHA", "-out", m_root.filePath("c.pem")},
        password);
    EXPECT_EQ(rc, 0) << output.toStdString();
}

TEST_F(DataAtRest, ARelativeDataFolderIsTakenFromTheCurrentDirectory) {
    if (!Embedded())
        GTEST_SKIP() << "the folder is checked through the embedded database it holds";
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_root.path()));
    {
        const TServerProcess server(QStringList{}, QStringLiteral("relativa/dados"));
        const QString data = m_root.filePath(QStringLiteral("relativa/dados"));
        EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("quor.sqlite")))) << data.toStdString();
        EXPECT_EQ(Mode(data), 0700u);
    }
    QDir::setCurrent(before);
}
