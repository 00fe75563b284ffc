#pragma once

#include <QByteArray>
#include <QString>

// The SOAP 1.2 wrapping of the NF-e web services, both ways: a message goes
// inside nfeDadosMsg in the service's WSDL namespace, and its answer comes
// back inside nfeResultMsg.
namespace Soap {

inline constexpr char kContentType[] = "application/soap+xml; charset=utf-8";
inline constexpr char kWsdlNamespace[] = "http://www.portalfiscal.inf.br/nfe/wsdl/";

// The envelope of a request (pWrapper "nfeDadosMsg") or of an answer
// ("nfeResultMsg") to the service (NFeAutorizacao4, …) carrying pMessage, a
// document whose XML declaration, if any, is dropped.
QByteArray Envelope(const QString& pService, const QByteArray& pMessage, const char* pWrapper = "nfeDadosMsg");

// The message pRoot (enviNFe, retEnviNFe, …) carried by an envelope, as a
// document of its own. Throws EQuorError with the fault's reason when the
// envelope carries a SOAP fault, or saying what is missing.
QByteArray Message(const QByteArray& pEnvelope, const char* pRoot);

// A SOAP fault with its reason, for a request that carries no message one can answer.
QByteArray Fault(const QString& pReason, bool pSenderFault = true);

}  // namespace Soap
