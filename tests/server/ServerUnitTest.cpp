// The server's pieces that need no HTTP: settings, the session and sale
// records of its tables, the demo data: its GTINs, and the same store seeded
// by the two-tier till.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fiscal/CertificatePassword.h"
#include "fiscal/DadosDemonstracao.h"
#include "fiscal/Identifiers.h"
#include "persistence/DataModuleConexao.h"
#include "server/DemoSeed.h"
#include "server/ServerDatabase.h"
#include "server/ServerSettings.h"
#include "server/ServerStore.h"
#include "support/TestDatabase.h"

namespace {

// Writes the given lines as the ini file and reads the settings from it, with a fixed program name
// put ahead of the arguments so they parse as argv after argv[0]. Every call overwrites the same
// QuorServer.ini in one folder. An empty ini list leaves an empty file, so only defaults and
// arguments apply.
TSettingsOutcome Read(const QStringList& arguments, const QStringList& ini, TServerSettings& settings) {
    // Static so the folder outlives each call and is removed only at program exit; the settings
    // keep IniFile pointing into it, and a later test builds its expected paths from that folder.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("QuorServer.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    // Lines are joined with newlines into a normal ini layout, so {"[Server]", "port=8181"}
    // becomes "[Server]\nport=8181".
    file.write(ini.join(QLatin1Char('\n')).toUtf8());
    file.close();
    return ReadServerSettings(QStringList{QStringLiteral("quor-server")} + arguments, path, settings);
}

}  // namespace

TEST(ServerSettingsTest, CommandLineOverridesTheIniFile) {
    TServerSettings settings;
    // The ini asks for port 8181 and the command line for 9090, and 9090 is expected. Bind and
    // session-idle, which no argument touches, still come from the ini.
    const TSettingsOutcome outcome = Read({"--port", "9090", "--workers", "2"},
                                          {"[Server]", "port=8181", "bind=0.0.0.0", "session-idle=5"}, settings);
    ASSERT_EQ(outcome.What, TSettingsOutcome::Kind::Run) << outcome.Message.toStdString();
    EXPECT_EQ(settings.Port, 9090);
    EXPECT_EQ(settings.Workers, 2);
    EXPECT_EQ(settings.SessionIdleMinutes, 5);
    EXPECT_EQ(settings.Bind, QStringLiteral("0.0.0.0"));
    // Off loopback, a login is always required.
    EXPECT_FALSE(settings.IsLoopback());
    EXPECT_TRUE(settings.LoginRequired());
}

// The HTTP limits come from the ini file like the rest, the command line over them.
TEST(ServerSettingsTest, ReadsTheConnectionLimitsAndTimeOuts) {
    TServerSettings settings;
    // Queue-limit is given both ways, 9 in the ini and 7 on the command line, and 7 is expected.
    // The other three limits come from the ini alone.
    const TSettingsOutcome outcome =
        Read({"--queue-limit", "7"},
             {"[Server]", "per-address-limit=3", "max-connections=50", "idle-timeout=45", "queue-limit=9"}, settings);
    ASSERT_EQ(outcome.What, TSettingsOutcome::Kind::Run) << outcome.Message.toStdString();
    EXPECT_EQ(settings.PerAddressLimit, 3);
    EXPECT_EQ(settings.MaxConnections, 50);
    EXPECT_EQ(settings.IdleTimeoutSeconds, 45);
    EXPECT_EQ(settings.QueueLimit, 7);
}

TEST(ServerSettingsTest, DefaultsServeLoopbackWithoutLogin) {
    TServerSettings settings;
    // With no arguments and an empty ini, every value below is a default.
    ASSERT_EQ(Read({}, {}, settings).What, TSettingsOutcome::Kind::Run);
    EXPECT_EQ(settings.Port, 8080);
    EXPECT_EQ(settings.Database, QStringLiteral("SQLite"));
    EXPECT_EQ(settings.ListLimit, 10000);
    EXPECT_TRUE(settings.IsLoopback());
    EXPECT_FALSE(settings.LoginRequired());
    // Only the suffix is checked, since the rest of the path is the ini file's own temporary
    // folder.
    EXPECT_TRUE(settings.DataDir.endsWith(QStringLiteral("/data")));
}

TEST(ServerSettingsTest, TheTaxTableToImportIsNamedByItsWholePath) {
    TServerSettings settings;
    ASSERT_EQ(Read({}, {}, settings).What, TSettingsOutcome::Kind::Run);
    // With no option given, no import is asked for.
    EXPECT_TRUE(settings.ImportTaxTable.isEmpty());
    // A relative name is made absolute against the current directory at read time, so "tabela.csv"
    // becomes the full path of that name in the working folder.
    ASSERT_EQ(Read({"--import-tax-table", "tabela.csv"}, {}, settings).What, TSettingsOutcome::Kind::Run);
    EXPECT_EQ(settings.ImportTaxTable, QDir::current().absoluteFilePath(QStringLiteral("tabela.csv")));
}

// A folder typed on the command line is where the shell stands; one written in
// the ini file is where that file is, wherever the server is started from.
TEST(ServerSettingsTest, TheDataFolderIsFoundFromWhereItWasWritten) {
    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    const QString before = QDir::currentPath();
    // Moves into a fresh temporary directory so relative paths resolve somewhere known; the old
    // directory is saved to be restored at the end.
    ASSERT_TRUE(QDir::setCurrent(here.path()));
    TServerSettings probe;
    // A first read done only to learn where the ini file lives, so the expected paths can be built
    // from its folder.
    ASSERT_EQ(Read({}, {}, probe).What, TSettingsOutcome::Kind::Run);
    const QDir iniFolder = QFileInfo(probe.IniFile).dir();
    const QDir cwd(QDir::currentPath());
    // A relative --data resolves against the working directory and is cleaned, "./a/../dados/"
    // becoming cwd/dados. An absolute path stays as given. A relative data= in the ini resolves
    // against the ini's folder, and when both are given the command line wins.
    const struct {
        QStringList Arguments;
        QStringList Ini;
        QString Expected;
    } cases[] = {
        {{}, {}, iniFolder.filePath(QStringLiteral("data"))},
        {{"--data", "dados"}, {}, cwd.filePath(QStringLiteral("dados"))},
        {{"--data", "./a/../dados/"}, {}, cwd.filePath(QStringLiteral("dados"))},
        {{"--data", "/srv/quor"}, {}, QStringLiteral("/srv/quor")},
        {{}, {"[Server]", "data=dados"}, iniFolder.filePath(QStringLiteral("dados"))},
        {{"--data", "linha"}, {"[Server]", "data=arquivo"}, cwd.filePath(QStringLiteral("linha"))},
    };
    for (const auto& c : cases) {
        TServerSettings settings;
        // EXPECT rather than ASSERT, so one failing case still lets the rest run, each reporting
        // its own inputs.
        EXPECT_EQ(Read(c.Arguments, c.Ini, settings).What, TSettingsOutcome::Kind::Run);
        EXPECT_EQ(settings.DataDir, c.Expected)
            << c.Arguments.join(' ').toStdString() << " / " << c.Ini.join(' ').toStdString();
    }
    // Restores the working directory so later tests resolve relative paths as before.
    QDir::setCurrent(before);
}

TEST(ServerSettingsTest, RefusesBadValuesAndAnswersHelp) {
    // Each entry but the last should stop the read with an Error: a non-numeric port, a port above
    // 65535, a zero worker count, per-address limit or idle timeout, a non-numeric ini value, an
    // unknown log level, a blank or missing import path, and an unknown option. --help alone
    // yields Help.
    const struct {
        QStringList Arguments;
        QStringList Ini;
        TSettingsOutcome::Kind Expected;
    } cases[] = {
        {{"--port", "http"}, {}, TSettingsOutcome::Kind::Error},
        {{"--port", "70000"}, {}, TSettingsOutcome::Kind::Error},
        {{"--workers", "0"}, {}, TSettingsOutcome::Kind::Error},
        {{"--per-address-limit", "0"}, {}, TSettingsOutcome::Kind::Error},
        {{"--idle-timeout", "0"}, {}, TSettingsOutcome::Kind::Error},
        {{}, {"[Server]", "queue-limit=lots"}, TSettingsOutcome::Kind::Error},
        {{"--log-level", "verbose"}, {}, TSettingsOutcome::Kind::Error},
        {{"--import-tax-table", " "}, {}, TSettingsOutcome::Kind::Error},
        {{"--import-tax-table"}, {}, TSettingsOutcome::Kind::Error},
        {{"--no-such-option"}, {}, TSettingsOutcome::Kind::Error},
        {{}, {"[Server]", "list-limit=many"}, TSettingsOutcome::Kind::Error},
        {{"--help"}, {}, TSettingsOutcome::Kind::Help},
    };
    for (const auto& c : cases) {
        // Fresh settings per case, so nothing left from an earlier case can change the outcome.
        TServerSettings settings;
        EXPECT_EQ(Read(c.Arguments, c.Ini, settings).What, c.Expected) << c.Arguments.join(' ').toStdString();
    }
}

// Gives each test its own test database with the server store's tables created before the test
// body runs.
class ServerStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ServerStore::EnsureTables(m_db.Conexao()); }
    TTestDatabase m_db;
};

TEST_F(ServerStoreTest, SessionsExpireWhenIdle) {
    TFDataModuleConexao& db = m_db.Conexao();
    // Times are in milliseconds, so a minute is 60000 and the idle limit passed to TouchSession is
    // 30 minutes.
    const qint64 minute = 60000;
    // Returns the operator bound to the session, or -1 when TouchSession finds no live binding.
    const auto touch = [&](const QString& session, qint64 now) {
        const std::optional<ServerStore::TBoundSession> bound =
            ServerStore::TouchSession(db, session, 30 * minute, now);
        return bound ? bound->OperatorId : -1;
    };
    ServerStore::BindSession(db, QStringLiteral("s1"), 7, 0);
    // Ten minutes after the binding at time 0, within the 30-minute limit.
    EXPECT_EQ(touch(QStringLiteral("s1"), 10 * minute), 7);
    // Each use restarts the idle time.
    EXPECT_EQ(touch(QStringLiteral("s1"), 39 * minute), 7);
    // Time 70 is 31 minutes after the last touch at 39, past the 30-minute limit, so the binding
    // has lapsed.
    EXPECT_EQ(touch(QStringLiteral("s1"), 70 * minute), -1);
    // Gone for good once expired.
    EXPECT_EQ(touch(QStringLiteral("s1"), 71 * minute), -1);
    // An unknown session id and an empty id both find no binding.
    EXPECT_EQ(touch(QStringLiteral("other"), 0), -1);
    EXPECT_EQ(touch(QString(), 0), -1);
    // A new login replaces the binding.
    ServerStore::BindSession(db, QStringLiteral("s1"), 8, 100 * minute);
    // A second bind of the same id at the same moment replaces operator 8 with 9.
    ServerStore::BindSession(db, QStringLiteral("s1"), 9, 100 * minute);
    EXPECT_EQ(touch(QStringLiteral("s1"), 101 * minute), 9);
}

// Failures are counted per key; the lock that the policy gives the count is
// kept, and clearing one key leaves the others.
TEST_F(ServerStoreTest, FailedPasswordsLockTheirKey) {
    TFDataModuleConexao& db = m_db.Conexao();
    // The policy maps a failure count to a lock length in milliseconds: three or more failures
    // lock for 5000 ms, fewer lock for none.
    const auto lockAfterThree = [](int failures) { return failures >= 3 ? qint64(5000) : qint64(0); };
    for (int failure = 1; failure <= 3; ++failure)
        EXPECT_EQ(ServerStore::RecordFailure(db, QStringLiteral("login:a"), 1000, lockAfterThree), failure);
    ServerStore::RecordFailure(db, QStringLiteral("login:b"), 1000, lockAfterThree);
    // The third failure at time 1000 locks login:a until 1000 + 5000 = 6000. login:b has one
    // failure and no lock, and the never-seen login:c also reads 0.
    EXPECT_EQ(ServerStore::LockedUntil(db, QStringLiteral("login:a")), 6000);
    EXPECT_EQ(ServerStore::LockedUntil(db, QStringLiteral("login:b")), 0);
    EXPECT_EQ(ServerStore::LockedUntil(db, QStringLiteral("login:c")), 0);
    ServerStore::ClearFailures(db, QStringLiteral("login:a"));
    EXPECT_EQ(ServerStore::LockedUntil(db, QStringLiteral("login:a")), 0);
    // After clearing, login:a counts again from 1, while login:b keeps its earlier failure and
    // reaches 2.
    EXPECT_EQ(ServerStore::RecordFailure(db, QStringLiteral("login:a"), 9000, lockAfterThree), 1);
    EXPECT_EQ(ServerStore::RecordFailure(db, QStringLiteral("login:b"), 9000, lockAfterThree), 2);
}

TEST_F(ServerStoreTest, TheCallersSaleIsItsNewest) {
    TFDataModuleConexao& db = m_db.Conexao();
    ServerStore::RecordSale(db, 10, QStringLiteral("a"), QStringLiteral("10.0.0.1"), 0);
    ServerStore::RecordSale(db, 11, QString(), QStringLiteral("10.0.0.1"), 0);
    ServerStore::RecordSale(db, 12, QStringLiteral("a"), QStringLiteral("10.0.0.2"), 0);
    ServerStore::RecordSale(db, 13, QString(), QStringLiteral("10.0.0.2"), 0);
    // Session "a" has sales 10 and 12, and the newer one, 12, is returned even though the caller's
    // address matches neither, so a session is matched by its id alone.
    EXPECT_EQ(ServerStore::CurrentSale(db, QStringLiteral("a"), QStringLiteral("10.0.0.9")), 12);
    // With no session the lookup goes by address, and 11 is the newest sale from 10.0.0.1.
    EXPECT_EQ(ServerStore::CurrentSale(db, QString(), QStringLiteral("10.0.0.1")), 11);
    // An address with no sale gives 0.
    EXPECT_EQ(ServerStore::CurrentSale(db, QString(), QStringLiteral("10.0.0.3")), 0);
    // An unknown session gives 0 even though the address has sales; the address is not used in its
    // place.
    EXPECT_EQ(ServerStore::CurrentSale(db, QStringLiteral("b"), QStringLiteral("10.0.0.1")), 0);
}

TEST_F(ServerStoreTest, DemoSeedRunsOnce) {
    // A fresh database starts unseeded.
    ASSERT_FALSE(DemoSeed::IsSeeded(m_db.Conexao()));
    QTemporaryDir pasta;
    // Seed returns a generated password of 16 characters and writes the certificate into the
    // folder it is given.
    const QString password = DemoSeed::Seed(m_db.Conexao(), pasta.path());
    EXPECT_EQ(password.size(), 16);
    EXPECT_TRUE(DemoSeed::IsSeeded(m_db.Conexao()));
    // The invoice configuration signs with a certificate made now, under a password of its own that is kept
    // beside it and not in the row.
    const std::vector<QVariantList> certificado = m_db.Linhas(
        QStringLiteral("SELECT CERTIFICADO_DIGITAL_CAMINHO, CERTIFICADO_DIGITAL_SENHA FROM NFE_CONFIGURACAO"));
    ASSERT_EQ(certificado.size(), 1u);
    EXPECT_TRUE(QFile::exists(certificado[0].at(0).toString()));
    EXPECT_TRUE(certificado[0].at(0).toString().startsWith(pasta.path()));
    // The password column is left empty.
    EXPECT_TRUE(certificado[0].at(1).toString().isEmpty());
    QFile senha(CertificatePassword::FileFor(certificado[0].at(0).toString()));
    ASSERT_TRUE(senha.open(QIODevice::ReadOnly)) << senha.fileName().toStdString();
    // Masking out the owner and user read/write bits must leave nothing, so no group or other
    // permission is set on the password file.
    EXPECT_EQ(senha.permissions() &
                  ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
              0);
    const QByteArray guardada = senha.readAll();
    // The stored content is at least 20 bytes and is not the returned password as plain text.
    EXPECT_GE(guardada.size(), 20);
    EXPECT_NE(QString::fromUtf8(guardada), password);
    EXPECT_EQ(m_db.Contar(QStringLiteral("PRODUTO")), 20);
    EXPECT_EQ(m_db.Valor(QStringLiteral("SELECT CFOP FROM NFCE_CONFIGURACAO WHERE ID = 1")).toInt(), 5102);
    // A second seed throws and adds nothing, so the product count stays at 20.
    EXPECT_THROW(DemoSeed::Seed(m_db.Conexao(), pasta.path()), EQuorError);
    EXPECT_EQ(m_db.Contar(QStringLiteral("PRODUTO")), 20);
    // The schema is never created over an existing one.
    EXPECT_THROW(DemoSeed::CreateSchema(m_db.Conexao()), EQuorError);
    // The stored GTINs carry valid check digits.
    for (const QVariantList& row : m_db.Linhas(QStringLiteral("SELECT GTIN FROM PRODUTO"))) {
        const QString gtin = row.at(0).toString();
        ASSERT_EQ(gtin.size(), 13);
        // The first twelve digits must give the thirteenth as their check digit.
        EXPECT_EQ(Identifiers::GtinCheckDigit(gtin.left(12)), gtin.at(12).digitValue()) << gtin.toStdString();
    }
}

namespace {

// The rows that decide what a demo sale costs and what its invoice says, as raw SQL reads them.
std::vector<QStringList> DemoRows(TFDataModuleConexao& connection) {
    // Queries on tables with several rows are ordered by ID, so the two stores can be compared row
    // by row in a fixed order.
    static const char* const queries[] = {
        "SELECT P.GTIN, P.NOME, P.NCM, P.VALOR_VENDA, P.ALIQUOTA_ICMS_PAF, P.CODIGO_INTERNO, U.SIGLA "
        "FROM PRODUTO P JOIN UNIDADE_PRODUTO U ON U.ID = P.ID_UNIDADE_PRODUTO ORDER BY P.ID",
        "SELECT SIGLA, DESCRICAO, PODE_FRACIONAR FROM UNIDADE_PRODUTO ORDER BY ID",
        "SELECT CODIGO, DESCRICAO, PERMITE_TROCO FROM NFCE_TIPO_PAGAMENTO ORDER BY ID",
        "SELECT RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, INSCRICAO_ESTADUAL, CRT, CODIGO_IBGE_CIDADE FROM EMPRESA",
        "SELECT LOGRADOURO, NUMERO, BAIRRO, CIDADE, CEP, UF, FONE FROM EMPRESA_ENDERECO",
        "SELECT ID, CFOP, DECIMAIS_QUANTIDADE, DECIMAIS_VALOR, TITULO_TELA_CAIXA, MENSAGEM_CUPOM FROM "
        "NFCE_CONFIGURACAO",
        "SELECT CFOP, DESCRICAO FROM CFOP",
        "SELECT SERIE, NUMERO FROM NFE_NUMERO",
    };
    std::vector<QStringList> rows;
    for (const char* sql : queries) {
        QSqlQuery query(connection.getConexao());
        if (!query.exec(QString::fromLatin1(sql)))
            throw EQuorError(query.lastError().text() + QLatin1Char('\n') + QString::fromLatin1(sql));
        int count = 0;
        while (query.next()) {
            // Each row starts with its query text, so a mismatch shows where it came from and rows
            // of different queries never compare equal.
            QStringList row{QString::fromLatin1(sql)};
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i).toString();
            rows.push_back(row);
            ++count;
        }
        // A query with no rows throws, so a table left empty in both stores cannot pass as equal.
        if (count == 0)
            throw EQuorError(QStringLiteral("Nenhuma linha: ") + QString::fromLatin1(sql));
    }
    return rows;
}

}  // namespace

// The same demo sale costs the same in two and three tiers: the two-tier till
// (as TAplicacao prepares its local file) and the server (as it starts on its
// embedded default) seed the same store.
TEST(DemoSeedTest, TheTillAndTheServerSeedTheSameStore) {
    QTemporaryDir server;
    TServerSettings settings;
    settings.DataDir = server.path();
    // The server store is opened in a fresh temporary data folder, and Prepare is expected to
    // return a non-empty string there.
    const auto serverConnection = ServerDatabase::Open(settings);
    EXPECT_FALSE(ServerDatabase::Prepare(*serverConnection, settings).isEmpty());
    const std::vector<QStringList> serverRows = DemoRows(*serverConnection);

    QTemporaryDir till;
    // Writes the till's connection settings naming SQLite and the database file QuorPDV.sqlite
    // inside the till folder.
    DbFixture::EscreverArquivo(till.path(), QStringLiteral("SQLite"), {QStringLiteral("Database=QuorPDV.sqlite")});
    TFDataModuleConexao tillConnection(TFDataModuleConexao::TCriacao::SemConexao, till.path());
    tillConnection.Conectar(QStringLiteral("SQLite"));
    // The till connection is made current while its demo data is prepared and read, then cleared
    // again.
    TFDataModuleConexao::SetAtual(&tillConnection);
    // The folder is fresh, so the database is empty and the demo data is written.
    DadosDemonstracao::PrepararSeVazio(tillConnection, till.path());
    const std::vector<QStringList> tillRows = DemoRows(tillConnection);
    TFDataModuleConexao::SetAtual(nullptr);

    // Equal row counts are checked first so the loop below never reads past either list.
    ASSERT_EQ(tillRows.size(), serverRows.size());
    for (std::size_t i = 0; i < tillRows.size(); ++i)
        EXPECT_EQ(tillRows[i], serverRows[i]) << tillRows[i].join(QStringLiteral(" | ")).toStdString() << "\n"
                                              << serverRows[i].join(QStringLiteral(" | ")).toStdString();
    // Only the server's movement has an operator: the till's demo carries no password.
    const auto operators = [](TFDataModuleConexao& connection) {
        QSqlQuery query(connection.getConexao());
        // Returns -1 when the count query fails, so a failure is not mistaken for zero operators.
        return query.exec(QStringLiteral("SELECT COUNT(*) FROM NFCE_OPERADOR")) && query.next() ? query.value(0).toInt()
                                                                                                : -1;
    };
    EXPECT_EQ(operators(tillConnection), 0);
    EXPECT_EQ(operators(*serverConnection), 1);
}

// A state whose QR code needs the CSC is named at start-up, with the settings
// to fill in, when the settings file gives none; homologation in São Paulo
// (version 3) and a CSC given need nothing.
TEST_F(ServerStoreTest, StartUpNamesTheCscThatTheStateAsksFor) {
    QTemporaryDir pasta;
    // Seeding gives the NFE_CONFIGURACAO row whose environment each case below overwrites.
    DemoSeed::Seed(m_db.Conexao(), pasta.path());
    const QString ini = pasta.filePath(QStringLiteral("QuorServer.ini"));
    // Sets the environment in the database, writes a [Fiscal] section with the given lines into a
    // fresh ini, and returns the text FiscalSettingsProblem reports for them.
    const auto problema = [&](int ambiente, const QByteArray& fiscal) {
        m_db.Sql(QStringLiteral("UPDATE NFE_CONFIGURACAO SET WEBSERVICE_AMBIENTE = %1").arg(ambiente));
        QFile arquivo(ini);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write("[Fiscal]\n" + fiscal);
        arquivo.close();
        TServerSettings settings;
        settings.IniFile = ini;
        return ServerDatabase::FiscalSettingsProblem(m_db.Conexao(), settings);
    };
    // Environment 2 with no CSC settings reports nothing.
    EXPECT_EQ(problema(2, {}), QString());
    const QString producao = problema(1, {});
    // Environment 1 with no CSC names both missing keys and the path of the ini file to put them
    // in.
    EXPECT_TRUE(producao.contains(QStringLiteral("IdCsc e Csc"))) << producao.toStdString();
    EXPECT_TRUE(producao.contains(ini)) << producao.toStdString();
    // Once both keys are given, environment 1 reports nothing.
    EXPECT_EQ(problema(1, "IdCsc=000001\nCsc=CSC-DA-LOJA\n"), QString());
}
