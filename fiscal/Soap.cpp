/*
 * Wraps outgoing messages in SOAP 1.2 envelopes, takes the expected reply element out of incoming
 * ones, and writes fault envelopes. Envelope removes any XML declaration from the message before
 * placing it inside the wrapper element, whose namespace is kWsdlNamespace followed by the service
 * name. Message turns a missing root into an EQuorError, quoting the fault's text when the
 * envelope carries one.
 */
#include "fiscal/Soap.h"

#include "fiscal/NfeXml.h"
#include "util/QuorError.h"

namespace Soap {

namespace {

QByteArray WithoutDeclaration(const QByteArray& pXml) {
    QByteArray xml = pXml.trimmed();
    // A declaration is allowed only at the start of an XML document, so one left inside the body
    // would break the envelope. An unterminated declaration leaves an empty body.
    if (xml.startsWith("<?xml")) {
        const qsizetype end = xml.indexOf("?>");
        xml = end < 0 ? QByteArray() : xml.mid(end + 2).trimmed();
    }
    return xml;
}

}  // namespace

QByteArray Envelope(const QString& pService, const QByteArray& pMessage, const char* pWrapper) {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                             "<soap12:Body><") +
           pWrapper + " xmlns=\"" + kWsdlNamespace + pService.toLatin1() + "\">" + WithoutDeclaration(pMessage) + "</" +
           pWrapper + "></soap12:Body></soap12:Envelope>";
}

QByteArray Message(const QByteArray& pEnvelope, const char* pRoot) {
    QByteArray message = NfeXml::Elemento(pEnvelope, pRoot);
    if (!message.isEmpty())
        return message;
    // A root may be missing without a Fault; then the error names the root that was expected.
    if (!NfeXml::Elemento(pEnvelope, "Fault").isEmpty()) {
        const QString reason = NfeXml::TextoDoElemento(pEnvelope, "Text");
        throw EQuorError(QStringLiteral("O autorizador respondeu com falha SOAP: %1")
                             .arg(reason.isEmpty() ? QStringLiteral("sem motivo") : reason.left(300)));
    }
    throw EQuorError(QStringLiteral("A mensagem SOAP não traz %1").arg(QLatin1String(pRoot)));
}

QByteArray Fault(const QString& pReason, bool pSenderFault) {
    QByteArray reason = pReason.toUtf8();
    // "&" is replaced first so that the entities added for "<" and ">" are not escaped a second
    // time.
    reason.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                             "<soap12:Body><soap12:Fault><soap12:Code><soap12:Value>soap12:") +
           (pSenderFault ? "Sender" : "Receiver") +
           "</soap12:Value></soap12:Code><soap12:Reason><soap12:Text xml:lang=\"pt-BR\">" + reason +
           "</soap12:Text></soap12:Reason></soap12:Fault></soap12:Body></soap12:Envelope>";
}

}  // namespace Soap
