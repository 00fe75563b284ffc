// quor-autoridade: the local tax authority for homologation without the
// internet. See authority/AuthorityServer.h for the services and switches.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <cstdio>

#include <sys/stat.h>

#include "authority/Authority.h"
#include "authority/AuthorityCertificates.h"
#include "authority/AuthorityServer.h"
#include "fiscal/DadosDemonstracao.h"
#include "util/QuorError.h"
#include "util/StopSignals.h"

namespace {

// Flushes each line so that it goes out at once, even when the stream is a pipe.
void PrintLine(FILE* pStream, const QString& pLine) {
    std::fprintf(pStream, "%s\n", pLine.toUtf8().constData());
    std::fflush(pStream);
}

// An unset option gives the default and leaves pOk alone; a set one must parse as a number from 0
// to 65535, where 0 means any free port.
int Port(const QCommandLineParser& pParser, const QString& pName, int pDefault, bool& pOk) {
    if (!pParser.isSet(pName))
        return pDefault;
    const int port = pParser.value(pName).toInt(&pOk);
    pOk = pOk && port >= 0 && port <= 65535;
    return port;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before the listeners' threads start: this thread takes SIGTERM and SIGINT.
    const TStopSignals stopSignals;
    // Its keys and its journal are its own alone.
    ::umask(S_IRWXG | S_IRWXO);

    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quor-autoridade"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Autorizador local de NF-e/NFC-e 4.00 para homologação sem internet: HTTPS com TLS mútuo em 127.0.0.1."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("data"), QStringLiteral("Pasta da AC de teste, dos certificados e do registro."),
         QStringLiteral("DIR")},
        {QStringLiteral("port"), QStringLiteral("Porta HTTPS (8443; 0: qualquer livre)."), QStringLiteral("N")},
        {QStringLiteral("control-port"), QStringLiteral("Porta HTTP de controle (a HTTPS + 1; 0: qualquer livre)."),
         QStringLiteral("N")},
        {QStringLiteral("environment"), QStringLiteral("tpAmb atendido: 1 produção, 2 homologação (2)."),
         QStringLiteral("N")},
        {QStringLiteral("cancel-deadline"),
         QStringLiteral("Prazo de cancelamento de uma NFC-e autorizada, em minutos (30)."), QStringLiteral("MIN")},
        {QStringLiteral("issue-certificate"),
         QStringLiteral("Emite um A1 pela AC de teste nesse arquivo .pfx (senha ao lado) e sai."),
         QStringLiteral("OUT.pfx")},
        {QStringLiteral("cnpj"), QStringLiteral("CNPJ do certificado emitido (o da empresa de demonstração)."),
         QStringLiteral("14 dígitos")},
        {QStringLiteral("name"), QStringLiteral("Razão social do certificado emitido (a da demonstração)."),
         QStringLiteral("RAZAO")},
    });
    parser.process(application);
    // A missing --data or any positional argument is a usage error with exit code 2, as are the
    // bad values below; an EQuorError exits with 1.
    if (!parser.isSet(QStringLiteral("data")) || !parser.positionalArguments().isEmpty()) {
        PrintLine(stderr, QStringLiteral("quor-autoridade: --data DIR é obrigatório (veja --help)"));
        return 2;
    }
    // A relative --data is resolved against the current directory before anything uses it.
    const QString data = QDir::current().absoluteFilePath(parser.value(QStringLiteral("data")));

    try {
        // Issuing a certificate is a separate mode: it writes the .pfx through the test CA in the
        // data folder and exits without starting any listener. --name and --cnpj fall back to the
        // demonstration company.
        if (parser.isSet(QStringLiteral("issue-certificate"))) {
            const DadosDemonstracao::TDemoCompany& demo = DadosDemonstracao::Company();
            const QString name =
                parser.isSet(QStringLiteral("name")) ? parser.value(QStringLiteral("name")) : demo.RazaoSocial;
            const QString cnpj =
                parser.isSet(QStringLiteral("cnpj")) ? parser.value(QStringLiteral("cnpj")) : demo.Cnpj;
            const QString out = QDir::current().absoluteFilePath(parser.value(QStringLiteral("issue-certificate")));
            AuthorityCertificates::IssueStoreCertificate(data, out, name, cnpj);
            PrintLine(stdout, QStringLiteral("quor-autoridade: certificado A1 de %1:%2 emitido em %3 (senha no arquivo "
                                             "ao lado, só do dono)")
                                  .arg(name, cnpj, out));
            return 0;
        }

        bool ok = true;
        TAuthorityServer::TSettings settings;
        settings.Port = Port(parser, QStringLiteral("port"), 8443, ok);
        // The control port defaults to the HTTPS port plus one, or to 0 when the HTTPS port is 0:
        // --port 9000 gives 9001, and --port 0 lets both ports be chosen freely.
        settings.ControlPort =
            Port(parser, QStringLiteral("control-port"), settings.Port == 0 ? 0 : settings.Port + 1, ok);
        // Converted without a check: text that is not a number gives 0, which the test below
        // refuses like any value other than 1 or 2.
        const int environment =
            parser.isSet(QStringLiteral("environment")) ? parser.value(QStringLiteral("environment")).toInt() : 2;
        bool deadlineOk = true;
        // Without the option the authority's own default applies; a negative value or text that is
        // not a number is refused below.
        const int cancelDeadline = parser.isSet(QStringLiteral("cancel-deadline"))
                                       ? parser.value(QStringLiteral("cancel-deadline")).toInt(&deadlineOk)
                                       : TAuthority::kCancelDeadlineMinutes;
        if (!ok || (environment != 1 && environment != 2) || !deadlineOk || cancelDeadline < 0) {
            PrintLine(stderr, QStringLiteral("quor-autoridade: porta de 0 a 65535, --environment 1 ou 2 e "
                                             "--cancel-deadline em minutos (0 ou mais)"));
            return 2;
        }

        // Prepare readies the certificate files in the data folder, and the authority and the
        // server are built over them. A failure here or in Start throws EQuorError and exits with
        // 1.
        const AuthorityCertificates::TFiles files = AuthorityCertificates::Prepare(data);
        TAuthority authority(data, environment, cancelDeadline);
        TAuthorityServer server(authority, files, settings);
        server.Start();
        // The ports printed are the ones actually bound, so with 0 they show what was chosen.
        PrintLine(stdout,
                  QStringLiteral("quor-autoridade: pronto em https://127.0.0.1:%1 (controle http://127.0.0.1:%2)")
                      .arg(server.Port())
                      .arg(server.ControlPort()));
        // Blocks until SIGTERM or SIGINT. Stop then joins the listener threads before the server
        // and the authority, declared in that order, are destroyed in reverse order.
        stopSignals.Wait();
        server.Stop();
        PrintLine(stderr, QStringLiteral("quor-autoridade: parado"));
        return 0;
    } catch (const EQuorError& e) {
        PrintLine(stderr, QStringLiteral("quor-autoridade: %1").arg(e.Message()));
        return 1;
    }
}
