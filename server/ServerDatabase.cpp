/*
 * Opens the server's database connection from the settings, describes it for the start-up line,
 * prepares the tables and checks the fiscal settings. Open must run first: it writes the embedded
 * parameter file when needed, connects, and makes the connection current on the calling thread.
 * FiscalSettingsProblem depends on that, because its ORM queries are not handed the connection.
 * Prepare then builds the schema and demo data on the embedded kind, or requires an existing
 * schema on other kinds. After that it makes sure the server's own tables exist.
 */
#include "server/ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "fiscal/ConfiguracaoDanfe.h"
#include "fiscal/NfeXml.h"
#include "fiscal/QrCodeNfce.h"
#include "fiscal/TabelaNfce.h"
#include "model/EmpresaVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Dialect.h"
#include "persistence/FilterBuilder.h"
#include "persistence/QuorORM.h"
#include "server/DemoSeed.h"
#include "server/ServerStore.h"
#include "util/QuorError.h"

namespace ServerDatabase {

namespace {

const QLatin1String kEmbedded("SQLite");

// The comparison is exact and case-sensitive, so a Database of "sqlite" is not treated as the
// embedded default.
bool IsEmbedded(const TServerSettings& settings) {
    return settings.Database == kEmbedded;
}

// Workers share the file: a writer waits for another instead of failing at once.
void WriteEmbeddedParameters(const QString& folder) {
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // throws.
    if (!QDir().mkpath(folder))
        throw EQuorError(QStringLiteral("Não foi possível criar a pasta de dados %1").arg(folder));
    const QString path = QDir(folder).filePath(TFDataModuleConexao::ArquivoParametros(kEmbedded));
    // An existing parameter file is left untouched, so edits made to it survive later starts; only
    // the first start writes it.
    if (QFile::exists(path))
        return;
    QFile file(path);
    // A write that returns -1 counts as a failure, as does a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write("Database=quor.sqlite\nConnectOptions=QSQLITE_BUSY_TIMEOUT=10000\n") < 0)
        throw EQuorError(QStringLiteral("Não foi possível escrever %1: %2").arg(path, file.errorString()));
}

}  // namespace

std::unique_ptr<TFDataModuleConexao> Open(const TServerSettings& settings) {
    // The parameter file is written only for the embedded kind with no explicit parameter file; a
    // given DatabaseParams is never overwritten.
    if (IsEmbedded(settings) && settings.DatabaseParams.isEmpty())
        WriteEmbeddedParameters(settings.DataDir);
    auto connection =
        std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, settings.DataDir);
    // An explicit parameter file replaces the one the connection would look up in the data folder.
    if (!settings.DatabaseParams.isEmpty())
        connection->SetArquivoParametros(settings.DatabaseParams);
    connection->Conectar(settings.Database);
    // The connection is made current before it is returned, so later ORM calls on this thread use
    // it. The caller's unique_ptr must outlive that use.
    TFDataModuleConexao::SetAtual(connection.get());
    return connection;
}

QString Describe(const TServerSettings& settings) {
    // Follows the same choice as Open. The embedded default names its database file, while every
    // other case names the parameter file: the explicit one, or the kind's default in the data
    // folder.
    if (IsEmbedded(settings) && settings.DatabaseParams.isEmpty())
        return QStringLiteral("SQLite %1").arg(QDir(settings.DataDir).filePath(QStringLiteral("quor.sqlite")));
    const QString parameters =
        settings.DatabaseParams.isEmpty()
            ? QDir(settings.DataDir).filePath(TFDataModuleConexao::ArquivoParametros(settings.Database))
            : settings.DatabaseParams;
    return QStringLiteral("%1 (parameters %2)").arg(settings.Database, parameters);
}

QString Prepare(TFDataModuleConexao& connection, const TServerSettings& settings) {
    QString password;
    if (IsEmbedded(settings)) {
        // Readers go on while a till writes.
        QSqlQuery(connection.getConexao()).exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        // On the embedded kind a missing schema is created on the spot. IsSeeded keeps the demo
        // data from being stored a second time on later starts.
        if (!DemoSeed::HasSchema(connection))
            DemoSeed::CreateSchema(connection);
        ServerStore::EnsureTables(connection);
        if (!DemoSeed::IsSeeded(connection))
            password = DemoSeed::Seed(connection, settings.DataDir);
    } else if (!DemoSeed::HasSchema(connection)) {
        throw EQuorError(QStringLiteral("O banco %1 não tem as tabelas do Quor PDV: crie-as com --init-schema "
                                        "(e os dados de demonstração com --seed-demo).")
                             .arg(settings.Database));
    }
    // Runs for every kind. On the embedded kind this is a second call, which finds all four tables
    // and creates nothing.
    ServerStore::EnsureTables(connection);
    if (connection.Dialeto().HasSchema())
        NfeXml::CriarTabelaGuardadas(connection);
    // Empty unless Seed ran during this start.
    return password;
}

QString FiscalSettingsProblem(TFDataModuleConexao& connection, const TServerSettings& settings) {
    // The start-up connection is the thread's current one (Open).
    Q_UNUSED(connection);
    // The company with the lowest id is the one checked; the empty filter takes the minimum over
    // the whole table.
    const int idEmpresa = TQuorORM::SelectMin(TEmpresaVO::StaticClassInfo().TableName(), {});
    const std::unique_ptr<TEmpresaVO> empresa =
        TQuorORM::ConsultarUmObjeto<TEmpresaVO>(Filter::Build::c(&TEmpresaVO::Id) == idEmpresa, false);
    // With no company, or no state code on it, there is nothing to check, and the result is empty.
    if (!empresa || empresa->CodigoIbgeUf <= 0)
        return {};
    const std::unique_ptr<TNfeConfiguracaoVO> nfe = TQuorORM::ConsultarUmObjeto<TNfeConfiguracaoVO>(
        Filter::Build::c(&TNfeConfiguracaoVO::IdEmpresa) == empresa->Id, false);
    // Environment 1 is used only when a configuration row says 1. A missing row or any other value
    // gives 2, so a WebserviceAmbiente of 0 becomes 2.
    const int ambiente = nfe && nfe->WebserviceAmbiente == 1 ? 1 : 2;
    if (!QrCodeNfce::FaltaCsc(empresa->CodigoIbgeUf, ambiente, TConfiguracaoDanfe::Ler(settings.IniFile),
                              TTabelaNfce::Padrao()))
        return {};
    // The message appends the settings file's path, so the operator knows which file needs the
    // CSC.
    return QrCodeNfce::MensagemSemCsc(empresa->CodigoIbgeUf, ambiente) +
           QStringLiteral(" (arquivo %1)").arg(settings.IniFile);
}

}  // namespace ServerDatabase
