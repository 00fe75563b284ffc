// The connection module without database servers: SQLite, and ODBC kinds that
// have no driver configured on these machines.

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/DbPrint.h"
#include <thread>

#include "persistence/DataModuleConexao.h"
#include "support/DbFixture.h"
#include "util/QuorError.h"

namespace {

// Fixture for the connection tests: each test gets a fresh temporary folder holding an SQLite
// parameter file with Database=base.sqlite, so a module built on that folder can connect to
// "SQLite" with no server.
class Conexao : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT stops SetUp if the temporary folder could not be made, since every later file
        // write and connection depends on it.
        ASSERT_TRUE(FPasta.isValid());
        DbFixture::EscreverArquivo(FPasta.path(), "SQLite", {QStringLiteral("Database=base.sqlite")});
    }
    // Writes the given parameter lines as the file of the named database kind in the test folder;
    // a later write for the same kind is what a later Conectar reads, as
    // ParametrosDoArquivoVaoParaAConexao shows.
    void Escrever(const QString& banco, const QStringList& linhas) {
        DbFixture::EscreverArquivo(FPasta.path(), banco, linhas);
    }
    QTemporaryDir FPasta;
};

// A new module with SemConexao starts with no name and no connection; Conectar records the name,
// and the name stays after Desconectar.
TEST_F(Conexao, ConectaEGuardaOBanco) {
    TFDataModuleConexao modulo(TFDataModuleConexao::TCriacao::SemConexao, FPasta.path());
    EXPECT_EQ(modulo.getBanco(), "");
    EXPECT_FALSE(modulo.Conectado());
    modulo.Conectar("SQLite");
    EXPECT_TRUE(modulo.Conectado());
    EXPECT_EQ(modulo.getBanco(), "SQLite");
    EXPECT_EQ(modulo.getConexao().driverName(), "QSQLITE");
    modulo.Desconectar();
    // The second Desconectar closes an already closed module and must not throw.
    modulo.Desconectar();
    EXPECT_FALSE(modulo.Conectado());
    EXPECT_EQ(modulo.getBanco(), "SQLite");
}

// One failing connection: the kind to connect to, the parameter file to write first (if any) and a
// piece the error message must contain.
struct TCasoFalha {
    const char* descricao;
    const char* banco;
    std::vector<const char*> arquivo;  // nullptr-free lines; empty with semArquivo = no file at all
    bool semArquivo;
    const char* trecho;  // part of the error message
};

// Parameterised over kFalhas and built on the Conexao fixture, so each case also has the default
// SQLite file.
class ConexaoQueFalha : public Conexao, public ::testing::WithParamInterface<TCasoFalha> {};

// The module first connects to SQLite so the case can check that a failed Conectar leaves it
// closed and keeps the previous name rather than the failed one.
TEST_P(ConexaoQueFalha, DeixaOModuloFechadoEOBancoAnterior) {
    const TCasoFalha& c = GetParam();
    if (!c.semArquivo) {
        QStringList linhas;
        for (const char* linha : c.arquivo)
            linhas << QString::fromUtf8(linha);
        // ArquivoParametros gives an empty name for an unknown kind, so such lines would go to the
        // SQLite file instead; every case in kFalhas that writes a file names a known kind.
        const QString arquivo = TFDataModuleConexao::ArquivoParametros(c.banco);
        Escrever(arquivo.isEmpty() ? QStringLiteral("SQLite") : QString::fromUtf8(c.banco), linhas);
    }
    TFDataModuleConexao modulo(TFDataModuleConexao::TCriacao::SemConexao, FPasta.path());
    modulo.Conectar("SQLite");
    try {
        modulo.Conectar(c.banco);
        // Reaching this line means Conectar returned without throwing, which fails the case.
        FAIL() << c.descricao << ": conectou";
    } catch (const EQuorError& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.trecho))) << e.Message().toStdString();
        // ErroConexao must hold the same message the exception carried.
        EXPECT_EQ(modulo.ErroConexao(), e.Message());
    }
    EXPECT_FALSE(modulo.Conectado());
    EXPECT_EQ(modulo.getBanco(), "SQLite");
}

// The first three cases write no file: names are matched case-sensitively, so "mysql" is unknown,
// and the missing Postgres file is named in the message. The last three depend on no ODBC driver
// being set up for these names.
const TCasoFalha kFalhas[] = {
    {"nome em outra caixa", "mysql", {}, true, "desconhecido: \"mysql\""},
    {"nome desconhecido", "Access", {}, true, "desconhecido"},
    {"arquivo ausente", "Postgres", {}, true, "Postgres_DBExpress_conn.txt"},
    {"arquivo sem linhas", "MySQL", {"", "# só comentário"}, false, "não tem nenhum parâmetro"},
    {"porta inválida", "Postgres", {"HostName=127.0.0.1", "Port=abc"}, false, "Porta inválida"},
    {"MSSQL sem driver ODBC",
     "MSSQL",
     {"Database=QuorMssqlInexistente", "User_Name=sa"},
     false,
     "Não foi possível conectar ao banco MSSQL"},
    {"Oracle sem driver ODBC",
     "Oracle",
     {"Database=QuorOracleInexistente"},
     false,
     "Não foi possível conectar ao banco Oracle"},
    {"DB2 sem driver ODBC", "DB2", {"Database=QuorDb2Inexistente"}, false, "Não foi possível conectar ao banco DB2"},
};

// Test names are built from the index because the descriptions hold spaces and accents, which
// gtest does not accept in parameter names.
INSTANTIATE_TEST_SUITE_P(Casos, ConexaoQueFalha, ::testing::ValuesIn(kFalhas),
                         [](const ::testing::TestParamInfo<TCasoFalha>& info) {
                             return "caso" + std::to_string(info.index);
                         });

// Only the first '=' splits key from value, so Password=a=b gives "a=b". Comment lines are left
// out of Parametros, while unknown keys such as VendorLib are kept.
TEST_F(Conexao, ParametrosDoArquivoVaoParaAConexao) {
    Escrever("SQLite", {"# parâmetros de teste", "HostName=servidor", "Port=3050", "User_Name=quor", "Password=a=b",
                        "Database=dados.sqlite", "ConnectOptions=QSQLITE_BUSY_TIMEOUT=100", "VendorLib=nada.so"});
    TFDataModuleConexao modulo(TFDataModuleConexao::TCriacao::SemConexao, FPasta.path());
    modulo.Conectar("SQLite");
    const QSqlDatabase db = modulo.getConexao();
    EXPECT_EQ(db.hostName(), "servidor");
    EXPECT_EQ(db.port(), 3050);
    EXPECT_EQ(db.userName(), "quor");
    EXPECT_EQ(db.password(), "a=b");
    // A relative Database is resolved against the folder the module was given.
    EXPECT_EQ(db.databaseName(), QDir(FPasta.path()).filePath("dados.sqlite"));
    EXPECT_EQ(db.connectOptions(), "QSQLITE_BUSY_TIMEOUT=100");
    EXPECT_TRUE(modulo.Parametros().contains("VendorLib=nada.so"));
    EXPECT_FALSE(modulo.Parametros().contains("# parâmetros de teste"));
}

// Each known kind maps to its parameter file name and Qt SQL driver; the lookup is case-sensitive,
// so "postgres" gives empty strings for both.
TEST(ConexaoTipos, ArquivosEDriversDosBancos) {
    const struct {
        const char* banco;
        const char* arquivo;
        const char* driver;
    } casos[] = {
        {"Oracle", "Oracle_DBExpress_conn.txt", "QODBC"},
        {"MSSQL", "MSSQL_DBExpress_conn.txt", "QODBC"},
        {"Firebird", "Firebird_DBExpress_conn.txt", "QIBASE"},
        {"Interbase", "Interbase_DBExpress_conn.txt", "QIBASE"},
        {"MySQL", "MySQL_DBExpress_conn.txt", "QMYSQL"},
        {"DB2", "DB2_DBExpress_conn.txt", "QODBC"},
        {"Postgres", "Postgres_DBExpress_conn.txt", "QPSQL"},
        {"SQLite", "SQLite_DBExpress_conn.txt", "QSQLITE"},
        {"postgres", "", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TFDataModuleConexao::ArquivoParametros(c.banco), c.arquivo) << c.banco;
        EXPECT_EQ(TFDataModuleConexao::DriverDoBanco(c.banco), c.driver) << c.banco;
    }
}

TEST_F(Conexao, NaPartidaOBancoInicialEhUmaConfiguracao) {
    // BancoInicial is a static setting; its default here is MySQL, for which the fixture folder
    // has no file.
    EXPECT_EQ(TFDataModuleConexao::BancoInicial(), "MySQL");
    // No MySQL parameters here: three tiers go on without a local database...
    {
        // ConectarSemFalhar keeps the failure in ErroConexao instead of throwing, so the module
        // exists but is closed.
        TFDataModuleConexao modulo(TFDataModuleConexao::TCriacao::ConectarSemFalhar, FPasta.path());
        EXPECT_FALSE(modulo.Conectado());
        EXPECT_TRUE(modulo.ErroConexao().contains("MySQL_DBExpress_conn.txt")) << modulo.ErroConexao().toStdString();
    }
    // ...while two tiers stop.
    EXPECT_THROW(TFDataModuleConexao(TFDataModuleConexao::TCriacao::ConectarOuFalhar, FPasta.path()), EQuorError);

    // Switch the initial kind to SQLite only for this construction, then put MySQL back so other
    // tests see the default.
    TFDataModuleConexao::SetBancoInicial("SQLite");
    TFDataModuleConexao modulo(TFDataModuleConexao::TCriacao::ConectarOuFalhar, FPasta.path());
    TFDataModuleConexao::SetBancoInicial("MySQL");
    EXPECT_TRUE(modulo.Conectado());
    EXPECT_EQ(modulo.getBanco(), "SQLite");
}

// Atual is kept per thread: a module built in a worker becomes that thread's current one without
// touching the main thread's.
TEST_F(Conexao, CadaThreadTemSuaConexaoAtual) {
    TFDataModuleConexao principal(TFDataModuleConexao::TCriacao::SemConexao, FPasta.path());
    TFDataModuleConexao::SetAtual(&principal);
    principal.Conectar("SQLite");

    QString nomeNaThread;
    bool atualNaThread = false;
    bool conectouNaThread = false;
    // The lambda writes to locals by reference; they are read only after join.
    std::thread trabalhador([&] {
        // A worker starts without a current module; the one it creates becomes current.
        const bool vazia = TFDataModuleConexao::Atual() == nullptr;
        TFDataModuleConexao proprio(TFDataModuleConexao::TCriacao::SemConexao, FPasta.path());
        atualNaThread = vazia && TFDataModuleConexao::Atual() == &proprio;
        proprio.Conectar("SQLite");
        conectouNaThread = proprio.Conectado();
        nomeNaThread = proprio.NomeConexao();
    });
    trabalhador.join();

    EXPECT_TRUE(atualNaThread);
    EXPECT_TRUE(conectouNaThread);
    // The worker's module gets a connection name different from the main module's, so the two
    // threads do not share one QSqlDatabase connection.
    EXPECT_NE(nomeNaThread, principal.NomeConexao());
    // Building and destroying the worker's module left the main thread's current module unchanged.
    EXPECT_EQ(TFDataModuleConexao::Atual(), &principal);
    EXPECT_TRUE(principal.Conectado());
    // Clears the current module so no later test finds a pointer to this soon-destroyed local.
    TFDataModuleConexao::SetAtual(nullptr);
}

}  // namespace
