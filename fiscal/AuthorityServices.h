#pragma once

#include <QString>
#include <optional>
#include <vector>

// Where the NFC-e web services of each state live, and where this process may
// send a document. The addresses are the states' table (every service of
// every state and environment; the states without servers of their own use
// SVRS), shipped with the program. What a store sets in the settings file of
// the process that transmits, section [Autorizador]:
//   Url            every service goes to <Url>/<service> (a local authority, a proxy)
//   CertificadoCA  a PEM file of CAs to trust for the authority's certificate
//   TempoLimite    seconds to wait for an answer (a customer is waiting)
namespace AuthorityServices {

struct TService {
    QString Uf;           // the state's letters
    int IbgeCode = 0;     // the state's code, as in the access key
    int Environment = 0;  // 1 production, 2 homologation
    QString Authority;    // the state itself, or SVRS
    QString Name;         // NFeAutorizacao4, NFeRetAutorizacao4, NFeStatusServico4, ...
    QString Operation;    // the SOAP operation (nfeAutorizacaoLote, ...)
    QString Version;
    QString Url;
};

// The table from its CSV text (uf,ibge,ambiente,autorizador,servico,metodo,versao,url).
// Throws EQuorError naming a line that does not fit.
std::vector<TService> Read(const QString& csv);
// The table shipped with the program.
const std::vector<TService>& Shipped();

// The service of a state (its letters or its IBGE code) in an environment;
// none when the table has no such service. A name with or without the
// version's "4" finds the same service (the table spells the event service
// both ways).
std::optional<TService> Find(const QString& uf, int environment, const QString& service);
std::optional<TService> Find(int ibgeCode, int environment, const QString& service);

struct TSettings {
    QString Url;  // empty: the table's addresses
    QString CaFile;
    int TimeoutSeconds = 8;
    // How long after its authorization this process still asks for an invoice's cancellation
    // (PrazoCancelamentoMinutos): the state's deadline for an NFC-e.
    int CancelDeadlineMinutes = 30;
};
TSettings ReadSettings(const QString& settingsFile);

// Where a document of this process goes, or why it goes nowhere. A document
// signed with the self-signed demo certificate goes only to a local authority
// on this machine ([Autorizador] Url on loopback), never to a state's server;
// the table's addresses are for a real certificate.
struct TDestination {
    QString Url;      // empty when nothing may be sent
    QString Refusal;  // why nothing is sent
};
TDestination Destination(const TService& service, const TSettings& settings, bool realCertificate);

}  // namespace AuthorityServices
