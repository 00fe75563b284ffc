/*
 * Fills TServerSettings from the ini file's [Server] group and the command line. TSources looks
 * each name up on the command line first, then in the ini. The integer options are range-checked
 * through the kIntOptions table using member pointers; the others are handled one by one. The
 * first invalid value returns an error outcome, leaving the fields set before it changed. Options
 * given nowhere keep the struct's defaults.
 */
#include "server/ServerSettings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <algorithm>
#include <thread>

namespace {

// One range-checked integer setting: the name shared by the option and the ini key, the field it
// writes, and inclusive bounds.
struct TIntOption {
    const char* Name;
    int TServerSettings::*Field;
    int Minimum;
    int Maximum;
};

// Each name here needs a parser option of the same name below. Session-idle tops out at 7 * 24 *
// 60 = 10080 minutes (one week), and port 0 is allowed.
const TIntOption kIntOptions[] = {
    {"port", &TServerSettings::Port, 0, 65535},
    {"workers", &TServerSettings::Workers, 1, 256},
    {"session-idle", &TServerSettings::SessionIdleMinutes, 1, 7 * 24 * 60},
    {"list-limit", &TServerSettings::ListLimit, 1, 10000000},
    {"read-timeout", &TServerSettings::ReadTimeoutSeconds, 1, 3600},
    {"write-timeout", &TServerSettings::WriteTimeoutSeconds, 1, 3600},
    {"idle-timeout", &TServerSettings::IdleTimeoutSeconds, 1, 3600},
    {"max-connections", &TServerSettings::MaxConnections, 1, 100000},
    {"per-address-limit", &TServerSettings::PerAddressLimit, 1, 100000},
    {"queue-limit", &TServerSettings::QueueLimit, 1, 100000},
    {"discount-limit", &TServerSettings::DiscountLimitPercent, 0, 100},
};

const QStringList kLogLevels = {QStringLiteral("error"), QStringLiteral("warning"), QStringLiteral("info"),
                                QStringLiteral("debug")};

// Accepts 1, true or yes and 0, false or no, in any case and with surrounding spaces, so " Yes "
// gives true. Anything else clears ok and returns false.
bool ToBool(const QString& text, bool& ok) {
    const QString value = text.trimmed().toLower();
    ok = true;
    if (value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("yes"))
        return true;
    if (value == QLatin1String("0") || value == QLatin1String("false") || value == QLatin1String("no"))
        return false;
    ok = false;
    return false;
}

// A value read from the ini file or the command line; the later one wins.
class TSources {
public:
    TSources(const QSettings& ini, const QCommandLineParser& parser) : m_ini(ini), m_parser(parser) {}

    // Ini keys are read from the [Server] group as "Server/<name>".
    bool Has(const QString& name) const {
        return m_parser.isSet(name) || m_ini.contains(QStringLiteral("Server/") + name);
    }
    // The command line wins even when the ini has the key too; a key present in neither place
    // gives the empty text.
    QString Value(const QString& name) const {
        if (m_parser.isSet(name))
            return m_parser.value(name);
        return m_ini.value(QStringLiteral("Server/") + name).toString();
    }

private:
    const QSettings& m_ini;
    const QCommandLineParser& m_parser;
};

}  // namespace

// hardware_concurrency may report 0 when unknown, which the clamp turns into 2; 128 cores give 64.
int TServerSettings::DefaultWorkers() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 64);
}

bool TServerSettings::IsLoopback() const {
    const QString host = Bind.trimmed();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

TSettingsOutcome ReadServerSettings(const QStringList& arguments, const QString& defaultIniFile,
                                    TServerSettings& settings) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quor PDV application server: answers the REST calls of the point-of-sale client over one database.\n"
        "Settings come from QuorServer.ini beside the program ([Server], keys named like the options); "
        "the options override them."));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("config"),
         QStringLiteral("Settings file in place of QuorServer.ini beside the program (its [Server] keys, and the "
                        "fiscal groups: [Fiscal], [Autorizador])."),
         QStringLiteral("FILE")},
        {QStringLiteral("bind"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
         QStringLiteral("ADDRESS")},
        {QStringLiteral("port"), QStringLiteral("TCP port (default 8080)."), QStringLiteral("N")},
        {QStringLiteral("workers"),
         QStringLiteral("Worker threads, each with its own database connection (default: one per core)."),
         QStringLiteral("N")},
        {QStringLiteral("database"),
         QStringLiteral("Database kind: SQLite (default), Postgres, MySQL, Firebird, Interbase, MSSQL, Oracle, DB2."),
         QStringLiteral("KIND")},
        {QStringLiteral("database-params"), QStringLiteral("The kind's parameter file (name=value lines)."),
         QStringLiteral("FILE")},
        {QStringLiteral("data"),
         QStringLiteral("Data folder (SQLite file, parameter files; default: data beside the program; a relative "
                        "path is taken from the current directory)."),
         QStringLiteral("DIR")},
        {QStringLiteral("log-level"), QStringLiteral("error, warning, info (default, with the access log) or debug."),
         QStringLiteral("LEVEL")},
        {QStringLiteral("require-login"),
         QStringLiteral("Every call needs a session bound by an operator login (always so outside loopback).")},
        {QStringLiteral("session-idle"), QStringLiteral("Minutes after which an idle session expires (default 30)."),
         QStringLiteral("MINUTES")},
        {QStringLiteral("list-limit"), QStringLiteral("Most rows of one list answer (default 10000)."),
         QStringLiteral("N")},
        {QStringLiteral("body-limit"), QStringLiteral("Largest request body in bytes (default 4 MiB)."),
         QStringLiteral("BYTES")},
        {QStringLiteral("read-timeout"),
         QStringLiteral("Seconds to wait for a client's data once its request has begun (default 10)."),
         QStringLiteral("SECONDS")},
        {QStringLiteral("write-timeout"), QStringLiteral("Seconds to wait while sending (default 10)."),
         QStringLiteral("SECONDS")},
        {QStringLiteral("idle-timeout"),
         QStringLiteral("Seconds a connection may wait before its first request or between requests (default 30)."),
         QStringLiteral("SECONDS")},
        {QStringLiteral("max-connections"), QStringLiteral("Open connections at once (default 1024)."),
         QStringLiteral("N")},
        {QStringLiteral("per-address-limit"), QStringLiteral("Open connections from one address (default 64)."),
         QStringLiteral("N")},
        {QStringLiteral("queue-limit"),
         QStringLiteral("Calls waiting for a worker; past it a call is answered 503 (default 256)."),
         QStringLiteral("N")},
        {QStringLiteral("discount-limit"),
         QStringLiteral("Percent of a sale's value that a cashier may give as discount; more needs a supervisor "
                        "(default 10)."),
         QStringLiteral("PERCENT")},
        {QStringLiteral("allowed-origins"),
         QStringLiteral("Web origins (scheme://host:port, comma-separated) whose pages may call the server; "
                        "default none."),
         QStringLiteral("LIST")},
        {QStringLiteral("init-schema"), QStringLiteral("Create the tables on an empty database, then exit.")},
        {QStringLiteral("seed-demo"), QStringLiteral("Store the demo data on a database without it, then exit.")},
        {QStringLiteral("import-tax-table"),
         QStringLiteral("Import the approximate-tax table (Lei 12.741/2012, a CSV file) in place of the one the "
                        "database has, then exit."),
         QStringLiteral("FILE")},
    });
    // Fails on unknown options or on options missing their value.
    if (!parser.parse(arguments))
        return {TSettingsOutcome::Kind::Error, parser.errorText()};
    // Help is checked before positional arguments, so --help with a stray argument still prints
    // the help.
    if (parser.isSet(help))
        return {TSettingsOutcome::Kind::Help, parser.helpText()};
    if (!parser.positionalArguments().isEmpty())
        return {TSettingsOutcome::Kind::Error,
                QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first())};

    // A relative --config resolves from the current directory. The default file is used as given
    // even when absent, and QSettings then reads nothing from it.
    const QString iniFile = parser.isSet(QStringLiteral("config"))
                                ? QDir::current().absoluteFilePath(parser.value(QStringLiteral("config")))
                                : defaultIniFile;
    // Only an explicit --config must exist; a missing default file just leaves every default in
    // place.
    if (parser.isSet(QStringLiteral("config")) && !QFileInfo(iniFile).isFile())
        return {TSettingsOutcome::Kind::Error, QStringLiteral("--config: no such file: %1").arg(iniFile)};
    // Recorded even when the default file is absent, so the fiscal message can still name it.
    settings.IniFile = QFileInfo(iniFile).absoluteFilePath();
    const QSettings ini(iniFile, QSettings::IniFormat);
    const TSources sources(ini, parser);

    // A bad value stops reading with the bounds in the message: --workers 0 gives "--workers needs
    // a whole number from 1 to 256."
    for (const TIntOption& option : kIntOptions) {
        const QString name = QString::fromLatin1(option.Name);
        if (!sources.Has(name))
            continue;
        bool ok = false;
        const int value = sources.Value(name).trimmed().toInt(&ok);
        if (!ok || value < option.Minimum || value > option.Maximum)
            return {TSettingsOutcome::Kind::Error, QStringLiteral("--%1 needs a whole number from %2 to %3.")
                                                       .arg(name)
                                                       .arg(option.Minimum)
                                                       .arg(option.Maximum)};
        // The member pointer writes the field that the table names for this option.
        settings.*option.Field = value;
    }
    if (sources.Has(QStringLiteral("body-limit"))) {
        bool ok = false;
        const qint64 value = sources.Value(QStringLiteral("body-limit")).trimmed().toLongLong(&ok);
        // The range is inclusive, from 1024 bytes to 2^30 = 1073741824 bytes.
        if (!ok || value < 1024 || value > qint64(1) << 30)
            return {TSettingsOutcome::Kind::Error,
                    QStringLiteral("--body-limit needs a byte count from 1024 to 1 GiB.")};
        settings.BodyLimit = value;
    }
    if (sources.Has(QStringLiteral("bind")))
        settings.Bind = sources.Value(QStringLiteral("bind")).trimmed();
    if (sources.Has(QStringLiteral("database")))
        settings.Database = sources.Value(QStringLiteral("database")).trimmed();
    if (sources.Has(QStringLiteral("database-params")))
        settings.DatabaseParams = QFileInfo(sources.Value(QStringLiteral("database-params"))).absoluteFilePath();
    // A folder typed on the command line is where the shell is, as with any program; one written in the ini file
    // is where that file is, so that the file means the same wherever the server is started from.
    const QString iniFolder = QFileInfo(iniFile).absolutePath();
    if (parser.isSet(QStringLiteral("data")))
        settings.DataDir = QDir::current().absoluteFilePath(parser.value(QStringLiteral("data")));
    else
        settings.DataDir = QDir(iniFolder).absoluteFilePath(ini.contains(QStringLiteral("Server/data"))
                                                                ? ini.value(QStringLiteral("Server/data")).toString()
                                                                : QStringLiteral("data"));
    // Removes "." and ".." segments: /opt/quor/./data/../db becomes /opt/quor/db.
    settings.DataDir = QDir::cleanPath(settings.DataDir);
    if (sources.Has(QStringLiteral("log-level"))) {
        // Lowercased, so "DEBUG" is accepted and stored in the lowercase form that
        // ServerLog::SetLevel matches exactly.
        settings.LogLevel = sources.Value(QStringLiteral("log-level")).trimmed().toLower();
        if (!kLogLevels.contains(settings.LogLevel))
            return {TSettingsOutcome::Kind::Error,
                    QStringLiteral("--log-level is one of: %1.").arg(kLogLevels.join(QStringLiteral(", ")))};
    }
    if (sources.Has(QStringLiteral("require-login"))) {
        bool ok = true;
        // The flag takes no value and means true. Because of the short-circuit, ToBool runs only
        // when the flag is absent, and ok starts true so a set flag passes.
        settings.RequireLogin = parser.isSet(QStringLiteral("require-login")) ||
                                ToBool(ini.value(QStringLiteral("Server/require-login")).toString(), ok);
        if (!ok)
            return {TSettingsOutcome::Kind::Error, QStringLiteral("require-login in the ini file is true or false.")};
    }
    if (sources.Has(QStringLiteral("allowed-origins"))) {
        // The listed origins replace any earlier list. Empty items, as in "a,,b" or a trailing
        // comma, are dropped.
        settings.AllowedOrigins.clear();
        for (const QString& origin : sources.Value(QStringLiteral("allowed-origins")).split(QLatin1Char(',')))
            if (!origin.trimmed().isEmpty())
                settings.AllowedOrigins << origin.trimmed();
    }
    // These three are read from the command line only; the ini cannot set them.
    settings.InitSchema = parser.isSet(QStringLiteral("init-schema"));
    settings.SeedDemo = parser.isSet(QStringLiteral("seed-demo"));
    if (parser.isSet(QStringLiteral("import-tax-table"))) {
        const QString file = parser.value(QStringLiteral("import-tax-table")).trimmed();
        // An option given as an empty or blank value is refused.
        if (file.isEmpty())
            return {TSettingsOutcome::Kind::Error, QStringLiteral("--import-tax-table needs a file.")};
        settings.ImportTaxTable = QFileInfo(file).absoluteFilePath();
    }
    // Checked last, so an earlier error is reported first.
    if (settings.Bind.isEmpty())
        return {TSettingsOutcome::Kind::Error, QStringLiteral("--bind needs an address.")};
    // The default outcome is Run with an empty message.
    return {};
}
