/*
 * Posts SOAP envelopes to the tax authority over HTTPS with libcurl, presenting the issuer's
 * PKCS#12 certificate as the TLS client certificate, and sorts each outcome into answered, not
 * delivered or unknown. EnsureCurl runs the OpenSSL provider and libcurl global setup once per
 * process before the first Post. Collect gathers the answer into the reply's Body under a size
 * limit. BeforeDelivery, the request size and the error text together decide whether a failed call
 * could have reached the authority. LoadCertificate and IsTestCertificate work on the same
 * TClientCertificate that Post later hands to curl.
 */
#include "fiscal/AuthorityClient.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include "fiscal/OpenSslProviders.h"
#include "fiscal/Soap.h"
#include "util/QuorError.h"

namespace AuthorityClient {

namespace {

// Deleters that let unique_ptr own the curl handle and the header list, so they are released on
// every return and throw of Post.
struct TCurlFree {
    void operator()(CURL* p) const { curl_easy_cleanup(p); }
};
struct TSlistFree {
    void operator()(curl_slist* p) const { curl_slist_free_all(p); }
};

void EnsureCurl() {
    static std::once_flag started;
    // If the lambda throws, std::call_once leaves the flag unset, so the next call tries the
    // initialisation again.
    std::call_once(started, [] {
        EnsureOpenSslProviders();
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw EQuorError(QStringLiteral("Não foi possível iniciar a biblioteca de HTTP"));
    });
}

size_t Collect(char* pData, size_t pSize, size_t pCount, void* pBody) {
    // An answer of the web services is a few kilobytes; a server that streams on is cut off.
    constexpr qsizetype kLimit = 4 * 1024 * 1024;
    auto* body = static_cast<QByteArray*>(pBody);
    const size_t bytes = pSize * pCount;
    // Returning fewer bytes than given makes curl abort the transfer with a write error; Post then
    // files it as sent with no answer, since the request had already gone out.
    if (body->size() + static_cast<qsizetype>(bytes) > kLimit)
        return 0;
    body->append(pData, static_cast<qsizetype>(bytes));
    return bytes;
}

// Errors that happen before the authority's HTTP side could read the request:
// no connection, or a TLS handshake that either side refused.
bool BeforeDelivery(CURLcode pCode) {
    // Any code not listed here, including time-outs and write errors, counts as possibly delivered
    // unless Post finds that no request bytes were sent.
    switch (pCode) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The whole file is read into memory and nothing is parsed here; the error names only the file
// name, not the full path.
TClientCertificate LoadCertificate(const QString& pPath, const QString& pPassword) {
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        throw EQuorError(
            QStringLiteral("Certificado digital \"%1\" não pôde ser lido").arg(QFileInfo(pPath).fileName()));
    return {file.readAll(), pPassword};
}

bool IsTestCertificate(const TClientCertificate& pCertificate) {
    EnsureOpenSslProviders();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(pCertificate.Pkcs12.constData());
    // d2i_PKCS12 yields null for bytes that are not a PKCS#12 structure, which the check below
    // turns into the same error as a wrong password.
    const std::unique_ptr<PKCS12, decltype(&PKCS12_free)> file(
        d2i_PKCS12(nullptr, &bytes, static_cast<long>(pCertificate.Pkcs12.size())), &PKCS12_free);
    QByteArray password = pCertificate.Password.toUtf8();
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    const bool opened = file && PKCS12_parse(file.get(), password.constData(), &key, &certificate, nullptr) == 1;
    // The UTF-8 copy of the password is overwritten as soon as parsing is done, whether it
    // succeeded or not.
    password.fill('\0');
    // Owners are taken after parsing so that the key and certificate are freed on every path,
    // including the throw just below.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> keyOwner(key, &EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> certificateOwner(certificate, &X509_free);
    if (!opened || !certificate)
        throw EQuorError(
            QStringLiteral("Certificado digital não pôde ser aberto: senha incorreta ou arquivo inválido"));
    // A certificate that verifies as issued by itself is self-signed.
    if (X509_check_issued(certificate, certificate) == X509_V_OK)
        return true;
    const X509_NAME* subject = X509_get_subject_name(certificate);
    // Walks every organizational unit entry of the subject; the lookup returns -1 once no further
    // entry follows position i, which ends the loop.
    for (int i = X509_NAME_get_index_by_NID(subject, NID_organizationalUnitName, -1); i >= 0;
         i = X509_NAME_get_index_by_NID(subject, NID_organizationalUnitName, i)) {
        const ASN1_STRING* unit = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, i));
        if (QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(unit)), ASN1_STRING_length(unit)) ==
            "SOMENTE HOMOLOGACAO")
            return true;
    }
    return false;
}

TReply Post(const QString& pUrl, const QString& pSoapAction, const QByteArray& pEnvelope,
            const TClientCertificate& pCertificate, const AuthorityServices::TSettings& pSettings) {
    EnsureCurl();
    TReply reply;
    const QUrl url(pUrl, QUrl::StrictMode);
    // A malformed or non-https address is reported in Failure with Delivery left at NotDelivered,
    // without throwing.
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        reply.Failure = QStringLiteral("Endereço do autorizador inválido: %1").arg(pUrl);
        return reply;
    }
    const std::unique_ptr<CURL, TCurlFree> curl(curl_easy_init());
    if (!curl)
        throw EQuorError(QStringLiteral("Não foi possível preparar a conexão com o autorizador"));
    const QByteArray address = url.toEncoded();
    const QByteArray contentType =
        QByteArrayLiteral("Content-Type: ") + Soap::kContentType + "; action=\"" + pSoapAction.toLatin1() + "\"";
    std::unique_ptr<curl_slist, TSlistFree> headers(curl_slist_append(nullptr, contentType.constData()));
    // The list returned by the append is taken back into the owner; an "Expect:" header with no
    // value stops curl from waiting for 100-continue before sending the body.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    QByteArray password = pCertificate.Password.toUtf8();
    const QByteArray caFile = QFile::encodeName(pSettings.CaFile);
    char error[CURL_ERROR_SIZE] = {};
    // CURL_BLOB_NOCOPY makes curl read the certificate bytes in place, so pCertificate must stay
    // alive until curl_easy_perform returns, which its reference guarantees.
    curl_blob certificate{const_cast<char*>(pCertificate.Pkcs12.constData()),
                          static_cast<size_t>(pCertificate.Pkcs12.size()), CURL_BLOB_NOCOPY};

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    // Only HTTPS, and no redirection: a document goes where the table or the settings say, nowhere else.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // A proxy of the environment never carries a call meant for this machine.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, pEnvelope.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(pEnvelope.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &certificate);
    curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "P12");
    curl_easy_setopt(c, CURLOPT_KEYPASSWD, password.constData());
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        // The store's CAs besides the system's, not instead of them.
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    // A time-out of zero or less becomes one second; the connect phase is capped at five seconds,
    // so 30 s gives 5000 ms to connect and 30000 ms overall, and 3 s gives 3000 ms for both.
    const long timeoutMs = 1000L * std::max(1, pSettings.TimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 5000L));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.Body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(c);
    // The password copy is wiped right after the transfer, the last point where curl reads it.
    password.fill('\0');
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        reply.HttpStatus = static_cast<int>(status);
        // Any HTTP status counts as answered; judging 4xx or 5xx bodies is left to the caller.
        reply.Delivery = TDelivery::Answered;
        return reply;
    }
    // curl's own error buffer is preferred because it is more specific; curl_easy_strerror is used
    // only when curl left it empty.
    const QString detail = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code)).trimmed();
    // url.port() is -1 when the address names no port, so only an explicit port is shown after the
    // host.
    const QString host = url.host() + (url.port() > 0 ? QStringLiteral(":%1").arg(url.port()) : QString());
    long sent = 0;
    // CURLINFO_REQUEST_SIZE is the number of request bytes sent; zero means nothing went out, so
    // the failure cannot have reached the authority.
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &sent);
    // With TLS 1.3 the server's refusal of our certificate arrives as an alert
    // after the request went out; the authority's HTTP side never saw it.
    const bool refusedHandshake = detail.contains(QLatin1String("alert"), Qt::CaseInsensitive);
    // CURLE_SSL_CERTPROBLEM is also in BeforeDelivery but is tested first so that
    // CertificateRefused gets set for it.
    if (code == CURLE_SSL_CERTPROBLEM) {
        reply.Delivery = TDelivery::NotDelivered;
        reply.CertificateRefused = true;
        reply.Failure =
            QStringLiteral("O certificado digital do emitente não pôde ser usado na conexão com o autorizador: %1")
                .arg(detail);
    } else if (refusedHandshake) {
        reply.Delivery = TDelivery::NotDelivered;
        reply.CertificateRefused = true;
        reply.Failure = QStringLiteral("O autorizador (%1) recusou a conexão com o certificado digital do emitente: %2")
                            .arg(host, detail);
    } else if (BeforeDelivery(code) || sent == 0) {
        reply.Delivery = TDelivery::NotDelivered;
        reply.Failure = QStringLiteral("Sem conexão com o autorizador (%1): %2").arg(host, detail);
    } else {
        // Unknown means the authority may have processed the document, so the caller has to find
        // out its fate before sending it again.
        reply.Delivery = TDelivery::Unknown;
        reply.Failure =
            code == CURLE_OPERATION_TIMEDOUT
                ? QStringLiteral("O autorizador (%1) não respondeu em %2 s").arg(host).arg(timeoutMs / 1000)
                : QStringLiteral("A conexão com o autorizador (%1) caiu antes da resposta: %2").arg(host, detail);
    }
    return reply;
}

}  // namespace AuthorityClient
