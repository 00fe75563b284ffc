// quor-server: the application server of the Quor PDV client.

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <thread>

#include "controller/RegisterControllers.h"
#include "controller/RestProtocol.h"
#include "fiscal/ApproximateTaxes.h"
#include "fiscal/CertificatePassword.h"
#include "fiscal/Contingency.h"
#include "model/RegisterClasses.h"
#include "persistence/DataModuleConexao.h"
#include "server/DataFolder.h"
#include "server/DemoSeed.h"
#include "server/HttpFront.h"
#include "server/ServerDatabase.h"
#include "server/ServerLog.h"
#include "server/ServerSettings.h"
#include "util/QuorError.h"
#include "util/StopSignals.h"

namespace {

void PrintLine(FILE* stream, const QString& text) {
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stream);
    std::fflush(stream);
}

// --init-schema, --seed-demo and --import-tax-table: jobs on the database, then the process ends.
int RunDatabaseJobs(const TServerSettings& settings) {
    std::unique_ptr<TFDataModuleConexao> connection = ServerDatabase::Open(settings);
    if (settings.InitSchema) {
        DemoSeed::CreateSchema(*connection);
        PrintLine(stdout, QStringLiteral("Schema created on %1.").arg(ServerDatabase::Describe(settings)));
    }
    if (settings.SeedDemo) {
        const QString password = DemoSeed::Seed(*connection, settings.DataDir);
        PrintLine(stdout, QStringLiteral("Demo data stored. Demo operator: login demo, password %1 "
                                         "(shown only now; it is stored as a hash).")
                              .arg(password));
    }
    if (!settings.ImportTaxTable.isEmpty()) {
        const ApproximateTaxes::TImportResult result = ApproximateTaxes::Import(*connection, settings.ImportTaxTable);
        PrintLine(stdout, QStringLiteral("Approximate-tax table imported: %1 rows (%2 %3, read as %4) from %5 into %6.")
                              .arg(result.Rows)
                              .arg(result.Source, result.Version, result.Encoding, settings.ImportTaxTable,
                                   ServerDatabase::Describe(settings)));
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before any thread starts: one thread below takes SIGTERM and SIGINT.
    const TStopSignals stopSignals;

    // The DANFE is painted with QPdfWriter, which needs fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quor-server"));

    TServerSettings settings;
    const TSettingsOutcome outcome =
        ReadServerSettings(QCoreApplication::arguments(),
                           QDir(QCoreApplication::applicationDirPath()).filePath("QuorServer.ini"), settings);
    if (outcome.What == TSettingsOutcome::Kind::Help) {
        PrintLine(stdout, outcome.Message);
        return 0;
    }
    if (outcome.What == TSettingsOutcome::Kind::Error) {
        PrintLine(stderr, outcome.Message);
        return 2;
    }
    ServerLog::SetLevel(settings.LogLevel);

    RegisterClasses();
    RegisterControllers();

    // Everything the server writes (the database and its journals, certificates, their passwords, kept
    // invoices) is its own alone, whichever library writes it.
    ::umask(S_IRWXG | S_IRWXO);

    try {
        for (const QString& line : DataFolder::Secure(settings.DataDir))
            ServerLog::Warning(line);
        if (settings.InitSchema || settings.SeedDemo || !settings.ImportTaxTable.isEmpty())
            return RunDatabaseJobs(settings);
        {
            std::unique_ptr<TFDataModuleConexao> connection = ServerDatabase::Open(settings);
            const QString password = ServerDatabase::Prepare(*connection, settings);
            if (!password.isEmpty())
                PrintLine(stdout, QStringLiteral("Demo data stored. Demo operator: login demo, password %1 "
                                                 "(shown only now; it is stored as a hash).")
                                      .arg(password));
            try {
                for (const QString& line : CertificatePassword::MoveOutOfDatabase(*connection))
                    ServerLog::Warning(line);
            } catch (const EQuorError& error) {
                // The row keeps its password until a start that can write the file: nothing is lost.
                ServerLog::Error(error.Message());
            }
            // The store hears it now rather than at its first customer; each sale is refused until then.
            const QString fiscal = ServerDatabase::FiscalSettingsProblem(*connection, settings);
            if (!fiscal.isEmpty())
                ServerLog::Error(fiscal);
        }
        if (settings.LoginRequired() && !settings.RequireLogin)
            ServerLog::Warning(QStringLiteral("Not on loopback: every call needs an operator login."));

        THttpFront front(settings);
        front.Bind();
        // Offline invoices go to the authority as soon as it answers again, from a connection of their own.
        const Contingency::TTransmitter transmitter([&settings] { return ServerDatabase::Open(settings); },
                                                    settings.IniFile,
                                                    Contingency::TransmitIntervalMs(settings.IniFile));

        std::thread stopper([&front, &stopSignals] {
            stopSignals.Wait();
            ServerLog::Info(QStringLiteral("Stopping: requests in flight finish."));
            do {
                front.Stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            } while (front.Running());
        });

        PrintLine(stdout,
                  QStringLiteral("quor-server ready on %1, database %2")
                      .arg(RestProtocol::BaseUrl(settings.Bind, front.Port()), ServerDatabase::Describe(settings)));
        front.Run();
        // Ends the stopper when the server stopped for a reason of its own.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        ServerLog::Info(QStringLiteral("Stopped."));
        return 0;
    } catch (const EQuorError& error) {
        PrintLine(stderr, QStringLiteral("quor-server: %1").arg(error.Message()));
        return 1;
    }
}
