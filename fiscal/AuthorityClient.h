#pragma once

#include <QByteArray>
#include <QString>

#include "fiscal/AuthorityServices.h"

// One call to a web service of the tax authority: the SOAP envelope posted
// over HTTPS, the issuer's A1 certificate presented as the TLS client
// certificate, the authority's server certificate checked against the
// system's CAs and [Autorizador] CertificadoCA. HTTP and TLS are libcurl's.
namespace AuthorityClient {

// What became of a call, as far as this side can tell.
enum class TDelivery {
    Answered,      // an answer came back (Body holds it, whatever its HTTP status)
    NotDelivered,  // refused before the authority could read it: no connection, TLS refused either way
    Unknown,       // sent, and no answer: the authority may have acted on it
};

struct TReply {
    TDelivery Delivery = TDelivery::NotDelivered;
    int HttpStatus = 0;
    QByteArray Body;
    // Why there is no answer, in the operator's words (empty when answered).
    QString Failure;
    // Our certificate could not be used or the authority refused it: a setup to fix, not an outage.
    bool CertificateRefused = false;
};

// The issuer's certificate for the TLS handshake: the PKCS#12 file's bytes and
// its password, kept in memory only for the call.
struct TClientCertificate {
    QByteArray Pkcs12;
    QString Password;
};
// Reads the certificate file; throws EQuorError naming the file when it cannot be read.
TClientCertificate LoadCertificate(const QString& pPath, const QString& pPassword);
// Whether it is a certificate of our own making, for demos and tests: self-signed, or marked
// "SOMENTE HOMOLOGACAO" (an organizational unit no certifying authority gives a real A1). Such
// a certificate never goes to a state's server. Throws EQuorError when it cannot be opened.
bool IsTestCertificate(const TClientCertificate& pCertificate);

// Posts the envelope to pUrl (an https address) for the SOAP action of the
// service, waiting at most the settings' time-out for the answer.
TReply Post(const QString& pUrl, const QString& pSoapAction, const QByteArray& pEnvelope,
            const TClientCertificate& pCertificate, const AuthorityServices::TSettings& pSettings);

}  // namespace AuthorityClient
