// The states' web-service table as shipped, and where a document may go:
// never to a state's server with the demo certificate, never off this machine
// with it either.

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fiscal/AuthorityServices.h"
#include "util/QuorError.h"

namespace {

// Writes the given lines as the folder's QuorPDV.ini, truncating any earlier one, so each case in
// a loop reads only its own settings; returns the file's path.
QString SettingsFile(const QTemporaryDir& folder, const QString& lines) {
    const QString path = folder.filePath(QStringLiteral("QuorPDV.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(lines.toUtf8());
    return path;
}

}  // namespace

// Every state has every service in both environments; the ones without servers
// of their own answer through SVRS.
TEST(AuthorityServices, TheShippedTableServesEveryState) {
    // All 27 state codes, each tried with the six services in environments 1 and 2.
    const char* states[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                            "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    const char* services[] = {"NFeAutorizacao4",       "NFeRetAutorizacao4", "NFeStatusServico4",
                              "NFeConsultaProtocolo4", "NFeInutilizacao4",   "NFeRecepcaoEvento4"};
    for (const char* uf : states)
        for (int environment : {1, 2})
            for (const char* service : services) {
                SCOPED_TRACE(std::string(uf) + " " + service + " " + std::to_string(environment));
                const auto found =
                    AuthorityServices::Find(QString::fromLatin1(uf), environment, QString::fromLatin1(service));
                // ASSERT ends this iteration before found is dereferenced below.
                ASSERT_TRUE(found);
                EXPECT_TRUE(found->Url.startsWith(QLatin1String("https://")));
                // The IBGE code the entry gives for the state finds the same URL as the state's
                // letters.
                EXPECT_EQ(AuthorityServices::Find(found->IbgeCode, environment, QString::fromLatin1(service))->Url,
                          found->Url);
            }

    // Lower-case letters are accepted, and RO is answered by SVRS under the same operation name.
    const struct {
        const char* uf;
        int environment;
        const char* service;
        const char* authority;
        const char* operation;
    } cases[] = {
        {"SP", 2, "NFeAutorizacao4", "SP", "nfeAutorizacaoLote"},
        {"RO", 1, "NFeAutorizacao4", "SVRS", "nfeAutorizacaoLote"},
        {"sp", 1, "NFeStatusServico4", "SP", "nfeStatusServicoNF"},
        {"RS", 2, "NFeConsultaProtocolo4", "RS", "nfeConsultaNF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.service);
        const auto found =
            AuthorityServices::Find(QString::fromLatin1(c.uf), c.environment, QString::fromLatin1(c.service));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->Authority, QString::fromLatin1(c.authority));
        EXPECT_EQ(found->Operation, QString::fromLatin1(c.operation));
    }
    // An unknown state, environment 3 and an unknown service each give nothing rather than
    // throwing.
    EXPECT_FALSE(AuthorityServices::Find(QStringLiteral("XX"), 1, QStringLiteral("NFeAutorizacao4")));
    EXPECT_FALSE(AuthorityServices::Find(QStringLiteral("SP"), 3, QStringLiteral("NFeAutorizacao4")));
    EXPECT_FALSE(AuthorityServices::Find(QStringLiteral("SP"), 1, QStringLiteral("NFeNada4")));
}

TEST(AuthorityServices, ALineThatDoesNotFitIsNamed) {
    const QString header = QStringLiteral("uf,ibge,ambiente,autorizador,servico,metodo,versao,url\n");
    const char* lines[] = {
        "SP,35,3,SP,NFeAutorizacao4,nfeAutorizacaoLote,4.00,https://x/y",
        "SP,XX,1,SP,NFeAutorizacao4,nfeAutorizacaoLote,4.00,https://x/y",
        "SP,35,1,SP,NFeAutorizacao4,nfeAutorizacaoLote,4.00,http://x/y",
        "SP,35,1,SP,NFeAutorizacao4,nfeAutorizacaoLote,4.00",
    };
    for (const char* line : lines) {
        try {
            // Read parses the whole table text; reaching the next line means the bad line was
            // accepted.
            AuthorityServices::Read(header + QString::fromLatin1(line));
            ADD_FAILURE() << line;
        } catch (const EQuorError& error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("linha 2"))) << error.Message().toStdString();
        }
    }
}

// The demo certificate sends only to a local authority on loopback; a real one
// goes where the settings or the table say.
TEST(AuthorityServices, TheDemoCertificateNeverLeavesThisMachine) {
    QTemporaryDir folder;
    // One real table entry is the service every case routes.
    const AuthorityServices::TService service =
        *AuthorityServices::Find(QStringLiteral("SP"), 2, QStringLiteral("NFeAutorizacao4"));
    // Each case: its label, the settings file's lines, whether the certificate is a real one and
    // the URL expected.
    const struct {
        const char* what;
        const char* settings;
        bool realCertificate;
        const char* url;  // empty: nothing is sent
    } cases[] = {
        {"demo, no local authority", "", false, ""},
        {"demo, local authority", "[Autorizador]\nUrl=https://127.0.0.1:8443/\n", false,
         "https://127.0.0.1:8443/NFeAutorizacao4"},
        {"demo, an authority elsewhere", "[Autorizador]\nUrl=https://sefaz.example/ws\n", false, ""},
        {"demo, plain http", "[Autorizador]\nUrl=http://127.0.0.1:8443\n", false, ""},
        {"demo, a name that starts like loopback", "[Autorizador]\nUrl=https://127.0.0.1.sefaz.example/ws\n", false,
         ""},
        {"demo, localhost", "[Autorizador]\nUrl=https://localhost:8443\n", false,
         "https://localhost:8443/NFeAutorizacao4"},
        {"real, the table", "", true, ""},
        {"real, a proxy", "[Autorizador]\nUrl=https://proxy.loja.example/nfce\n", true,
         "https://proxy.loja.example/nfce/NFeAutorizacao4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AuthorityServices::TSettings settings =
            AuthorityServices::ReadSettings(SettingsFile(folder, QString::fromLatin1(c.settings)));
        const AuthorityServices::TDestination destination =
            AuthorityServices::Destination(service, settings, c.realCertificate);
        // The table's URL is known only from the entry found above, so that case's expected value
        // is taken from it.
        const QString expected = std::string(c.what) == "real, the table" ? service.Url : QString::fromLatin1(c.url);
        EXPECT_EQ(destination.Url, expected);
        // Exactly one of Url and Refusal is set: a refused case says why and sends nothing.
        EXPECT_EQ(destination.Refusal.isEmpty(), !expected.isEmpty()) << destination.Refusal.toStdString();
    }
}

TEST(AuthorityServices, TheTimeOutIsASetting) {
    QTemporaryDir folder;
    // An empty settings file gives the default of 8 seconds.
    EXPECT_EQ(AuthorityServices::ReadSettings(SettingsFile(folder, QString())).TimeoutSeconds, 8);
    const AuthorityServices::TSettings settings = AuthorityServices::ReadSettings(
        SettingsFile(folder, QStringLiteral("[Autorizador]\nTempoLimite=3\nCertificadoCA=/etc/quor/ca.pem\n")));
    EXPECT_EQ(settings.TimeoutSeconds, 3);
    EXPECT_EQ(settings.CaFile, QStringLiteral("/etc/quor/ca.pem"));
    // A limit of 0 is not taken; the default of 8 stays.
    EXPECT_EQ(AuthorityServices::ReadSettings(SettingsFile(folder, QStringLiteral("[Autorizador]\nTempoLimite=0\n")))
                  .TimeoutSeconds,
              8);
}
