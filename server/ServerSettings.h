#pragma once

#include <QString>
#include <QStringList>

// Everything that quor-server can be told: "QuorServer.ini" beside the
// program ([Server] section, the keys named like the long options) and the
// command line over it.
struct TServerSettings {
    QString Bind = QStringLiteral("127.0.0.1");
    int Port = 8080;
    // Threads that run the calls, each with its own database connection. A
    // connection holds none while it waits or sends slowly, so the machine's
    // cores set the count, not the number of tills.
    int Workers = DefaultWorkers();
    // "SQLite" (the embedded default, a file in DataDir) or another kind of
    // the connection module, whose parameter file is DatabaseParams (or
    // "<Kind>_DBExpress_conn.txt" in DataDir).
    QString Database = QStringLiteral("SQLite");
    QString DatabaseParams;
    QString DataDir;
    QString LogLevel = QStringLiteral("info");
    // The ini file that was read: the fiscal settings (the CSC) live there too.
    QString IniFile;
    bool RequireLogin = false;
    int SessionIdleMinutes = 30;
    // Past this many rows a list answer is refused and asks for pages.
    int ListLimit = 10000;
    qint64 BodyLimit = 4 * 1024 * 1024;
    // Once a request has begun, the longest silence of the client.
    int ReadTimeoutSeconds = 10;
    int WriteTimeoutSeconds = 10;
    // The longest silence of a connection with no request under way: before
    // its first request and between kept-alive ones.
    int IdleTimeoutSeconds = 30;
    // Open connections at once, and from one address. Past either, a
    // connection's request is answered 503; well past, the connection is
    // closed on arrival. A waiting connection costs a socket, not a worker.
    int MaxConnections = 1024;
    int PerAddressLimit = 64;
    // Calls waiting for a worker; past it a call is answered 503 at once.
    int QueueLimit = 256;
    // The share of a sale that a cashier may give as discount without a supervisor.
    int DiscountLimitPercent = 10;
    // Web origins whose pages may call the server; a request from any other
    // page is refused (the till is no browser and sends no Origin).
    QStringList AllowedOrigins;
    bool InitSchema = false;
    bool SeedDemo = false;
    // The approximate-tax table (Lei 12.741/2012) to import, then exit.
    QString ImportTaxTable;

    static int DefaultWorkers();
    bool IsLoopback() const;
    // Outside loopback every call needs a logged-in session.
    bool LoginRequired() const { return RequireLogin || !IsLoopback(); }
};

struct TSettingsOutcome {
    enum class Kind { Run, Help, Error } What = Kind::Run;
    QString Message;  // the help text or the error
};

// Reads the ini file (--config, or defaultIniFile; absent: defaults), then
// the arguments (argv, the program name first) over it. DataDir defaults to "data" beside the ini file;
// a relative --data is taken from the current directory, a relative "data"
// key of the ini file from the file's folder.
TSettingsOutcome ReadServerSettings(const QStringList& arguments, const QString& defaultIniFile,
                                    TServerSettings& settings);
