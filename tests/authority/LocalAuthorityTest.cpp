/*
 * Drives a local NF-e authority process over real mutual TLS and checks each of its answers.
 * TClient posts SOAP envelopes with the store's certificate, read from a PKCS#12 file. The fixture
 * helpers build signed NFC-e batches, cancellation events and voiding requests for it. One
 * authority and its certificates are created once per suite in a temporary folder and shared by
 * every test, so each case takes sale numbers and voiding ranges from counters and never meets a
 * document another case left in the authority's base. The table-driven rows each break one rule
 * and expect one exact status code. Authority switches such as RejectNext, CancelDeadline,
 * LateCancel and Async are set just before a call and put back right after it, so later cases see
 * the defaults.
 */
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include <openssl/pkcs12.h>

#include "fiscal/Cancellation.h"
#include "fiscal/CertificadoDemonstracao.h"
#include "fiscal/CertificatePassword.h"
#include "fiscal/NfeXml.h"
#include "fiscal/Soap.h"
#include "fiscal/Voiding.h"
#include "model/NfeConfiguracaoVO.h"
#include "support/LocalAuthority.h"
#include "support/NfceDeTeste.h"
#include "util/QuorError.h"

// The local authority as the till and the server meet it: a real
// quor-autoridade, real HTTPS with the store's A1 as the client certificate,
// real signed NFC-e. Each rejection row breaks one rule of a valid document
// and must get exactly that code.
namespace {

using NfceDeTeste::TSale;

// The store's CNPJ, given to the certificate the authority issues for the store; kOtherCnpj
// belongs to the second company's certificate, used where a row signs or cancels as someone else.
const QString kCnpj = QStringLiteral("11222333000181");
const QString kOtherCnpj = QStringLiteral("44555666000199");

// Reads a PFX's password the way the till does, through a configuration that carries only the
// certificate path, so every PFX used here must have its password stored first.
QString Password(const QString& pPfx) {
    TNfeConfiguracaoVO configuration;
    configuration.CertificadoDigitalCaminho = pPfx;
    return CertificatePassword::Read(configuration);
}

// An NF-e web-service client over mutual TLS, as a till would be, with the
// certificate of a PKCS#12 file (none when empty).
class TClient {
public:
    // When the request fails at transport level only Error is set: HttpStatus stays 0 and Envelope
    // and Message stay empty.
    struct TReply {
        httplib::Error Error = httplib::Error::Success;
        int HttpStatus = 0;
        QByteArray Envelope;
        QByteArray Message;  // the answer's message, when the envelope carries one
    };

    // An empty pPfx builds a client with no certificate at all, which the handshake test expects
    // to be refused; otherwise the file is read and parsed, and a missing file or a failed parse
    // throws EQuorError before any client exists.
    TClient(const TLocalAuthority& pAuthority, const QString& pPfx) {
        if (pPfx.isEmpty()) {
            m_client = std::make_unique<httplib::SSLClient>("127.0.0.1", pAuthority.Port());
        } else {
            QFile file(pPfx);
            if (!file.open(QIODevice::ReadOnly))
                throw EQuorError(QStringLiteral("sem %1").arg(pPfx));
            const QByteArray bytes = file.readAll();
            const unsigned char* at = reinterpret_cast<const unsigned char*>(bytes.constData());
            // d2i_PKCS12 advances the cursor and yields null on bytes it cannot read; the parsed
            // flag covers that case, so a null pkcs12 is reported as unreadable rather than passed
            // to PKCS12_parse.
            PKCS12* pkcs12 = d2i_PKCS12(nullptr, &at, bytes.size());
            EVP_PKEY* key = nullptr;
            X509* certificate = nullptr;
            const QByteArray password = Password(pPfx).toUtf8();
            // The null last argument leaves any extra CA certificates in the file uncollected;
            // only the leaf certificate and its key are used for TLS.
            const bool parsed = pkcs12 && PKCS12_parse(pkcs12, password.constData(), &key, &certificate, nullptr) == 1;
            PKCS12_free(pkcs12);
            if (!parsed)
                throw EQuorError(QStringLiteral("PKCS#12 ilegível: %1").arg(pPfx));
            // The client takes references of its own to both.
            m_client = std::make_unique<httplib::SSLClient>("127.0.0.1", pAuthority.Port(), certificate, key);
            X509_free(certificate);
            EVP_PKEY_free(key);
        }
        // The server is checked against the authority's own CA file only, so a handshake succeeds
        // only with that authority.
        m_client->set_ca_cert_path(pAuthority.CaFile().toStdString());
        m_client->enable_server_certificate_verification(true);
        // A 60-second read timeout bounds how long one call can wait, which covers the Slow switch
        // test.
        m_client->set_read_timeout(60, 0);
    }

    // Wraps the message in a SOAP envelope named after the service, then posts it like
    // SendEnvelope.
    TReply Send(const char* pService, const QByteArray& pMessage, const char* pAnswerRoot) {
        return SendEnvelope(pService, Soap::Envelope(QString::fromLatin1(pService), pMessage), pAnswerRoot);
    }

    // Posts to "/<service>" as given, which lets a test send a broken envelope on purpose.
    TReply SendEnvelope(const char* pService, const QByteArray& pEnvelope, const char* pAnswerRoot) {
        TReply reply;
        const httplib::Result result =
            m_client->Post((std::string("/") + pService).c_str(), pEnvelope.toStdString(), Soap::kContentType);
        // The error is read before the result is tested, so a failed request still reports why it
        // failed.
        reply.Error = result.error();
        if (!result)
            return reply;
        reply.HttpStatus = result->status;
        reply.Envelope = QByteArray::fromStdString(result->body);
        try {
            // When Soap::Message throws, Message stays empty and the raw Envelope is kept, so a
            // SOAP Fault can still be inspected by the caller.
            reply.Message = Soap::Message(reply.Envelope, pAnswerRoot);
        } catch (const EQuorError&) {
        }
        return reply;
    }

private:
    std::unique_ptr<httplib::SSLClient> m_client;
};

// Text of the named element in the XML, as NfeXml reads it.
QString Text(const QByteArray& pXml, const char* pName) {
    return NfeXml::TextoDoElemento(pXml, pName);
}

// Drops a leading XML declaration, so the signed NFe can sit inside enviNFe or nfeProc; "<?xml
// version=\"1.0\"?>\n<NFe ..." becomes "<NFe ...", and trimmed() removes the newline between them.
QByteArray WithoutDeclaration(QByteArray pXml) {
    if (pXml.startsWith("<?xml"))
        pXml = pXml.mid(pXml.indexOf("?>") + 2).trimmed();
    return pXml;
}

// Wraps one signed NFe in an enviNFe batch with idLote 1; indSinc "1" asks for the answer in the
// same call, while "0" gets a receipt to query later.
QByteArray Batch(const QByteArray& pSignedNfe, const char* pIndSinc = "1") {
    return QByteArrayLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"
                             "<indSinc>") +
           pIndSinc + "</indSinc>" + WithoutDeclaration(pSignedNfe) + "</enviNFe>";
}

// A consSitNFe query in environment 2 for one access key; the key is inserted as text, unescaped.
QByteArray Query(const QString& pKey) {
    return QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                          "<xServ>CONSULTAR</xServ><chNFe>%1</chNFe></consSitNFe>")
        .arg(pKey)
        .toUtf8();
}

// A consReciNFe asking the result of an asynchronous batch by its receipt number.
QByteArray ReceiptQuery(const QString& pReceipt) {
    return QStringLiteral("<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                          "<nRec>%1</nRec></consReciNFe>")
        .arg(pReceipt)
        .toUtf8();
}

// The schema's verdict on a message: empty when it holds.
std::string SchemaError(const QByteArray& pXml, const char* pSchema) {
    // The validator's message is returned together with the XML, so an EXPECT_EQ against "" prints
    // both the error and the document that broke the schema.
    try {
        NfeXml::ValidarSchema(pXml, QString::fromLatin1(pSchema));
        return {};
    } catch (const EQuorError& e) {
        return e.Message().toStdString() + "\n" + pXml.toStdString();
    }
}

class LocalAuthority : public ::testing::Test {
protected:
    // The folder must exist before any certificate, since every PFX lives in it. The store and the
    // other company get certificates from this authority's CA. The demo one is made by
    // CertificadoDemonstracao, and its password is stored by hand so Password() can read it.
    static void SetUpTestSuite() {
        s_folder = std::make_unique<QTemporaryDir>();
        s_authority = std::make_unique<TLocalAuthority>();
        s_authority->IssueCertificate(Store(), QStringLiteral("MERCADO QUOR LTDA"), kCnpj);
        s_authority->IssueCertificate(s_folder->filePath(QStringLiteral("outra.pfx")),
                                      QStringLiteral("OUTRA EMPRESA LTDA"), kOtherCnpj);
        // The demo's own: self-signed, issued by no authority this one knows.
        const QString selfSigned = s_folder->filePath(QStringLiteral("demo.pfx"));
        CertificatePassword::Store(
            selfSigned, CertificadoDemonstracao::Criar(selfSigned, QStringLiteral("MERCADO QUOR LTDA"), kCnpj));
    }
    // The authority is released before the folder that holds the certificates it issued is
    // deleted.
    static void TearDownTestSuite() {
        s_authority.reset();
        s_folder.reset();
    }

    // These paths are valid only between SetUpTestSuite and TearDownTestSuite, while s_folder
    // exists.
    static QString Store() { return s_folder->filePath(QStringLiteral("loja.pfx")); }
    static QString Other() { return s_folder->filePath(QStringLiteral("outra.pfx")); }
    static QString SelfSigned() { return s_folder->filePath(QStringLiteral("demo.pfx")); }

    // A sale issued now (São Paulo's offset), with a number no other case uses.
    static TSale FreshSale() {
        // The time is converted to UTC-3 before formatting, so the literal "-03:00" suffix matches
        // the clock text; the number comes from ++s_number, so the first sale is 1001 and no two
        // sales in the suite share a number.
        TSale sale;
        sale.IssuedAt = QDateTime::currentDateTimeUtc().toOffsetFromUtc(-3 * 3600).toString(
            QStringLiteral("yyyy-MM-ddTHH:mm:ss-03:00"));
        sale.Number = QString::number(++s_number);
        return sale;
    }

    static QByteArray Signed(const TSale& pSale, const QString& pPfx = Store(),
                             const std::function<void(QString&)>& pEdit = {}) {
        // pEdit changes the document text before signing, so an edited document still carries a
        // valid signature and the authority must find the broken rule itself.
        QString xml = NfceDeTeste::Document(pSale);
        if (pEdit)
            pEdit(xml);
        // The XML signature uses pPfx; the TLS connection does not depend on it.
        return NfeXml::Assinar(xml.toUtf8(), pPfx, Password(pPfx));
    }

    // Always connects with the store's certificate, whatever signed the document, so the rows
    // signed by another company test the XML signature and not the handshake.
    static TClient::TReply Authorize(const QByteArray& pSignedNfe, const char* pIndSinc = "1") {
        TClient client(*s_authority, Store());
        return client.Send("NFeAutorizacao4", Batch(pSignedNfe, pIndSinc), "retEnviNFe");
    }

    // An authorized document of the store: its key and its protocol (a denied one when pDenial is set).
    static std::pair<QString, QString> Issued(int pDenial = 0) {
        // RejectNext is armed just before this one authorization; with 110 the document is denied
        // but still carries a protocol, which Issued returns like an authorized one.
        if (pDenial != 0)
            s_authority->RejectNext(pDenial);
        const TSale sale = FreshSale();
        const TClient::TReply reply = Authorize(Signed(sale));
        return {NfceDeTeste::Key(sale), Text(NfeXml::Elemento(reply.Message, "protNFe"), "nProt")};
    }

    // The store's cancellation of the document, as its till makes it.
    static Cancellation::TEventFields Cancelling(const std::pair<QString, QString>& pDocument) {
        // A justification long enough to pass; the row with 14 characters shows a shorter one
        // refused with 215.
        Cancellation::TEventFields fields;
        fields.Key = pDocument.first;
        fields.Protocol = pDocument.second;
        fields.Cnpj = kCnpj;
        fields.Justification = QStringLiteral("Cliente desistiu da compra no caixa");
        // The event time uses the same UTC-3 offset as the sales.
        fields.When = QDateTime::currentDateTimeUtc().toOffsetFromUtc(-3 * 3600);
        return fields;
    }

    static QByteArray SignedEvent(const Cancellation::TEventFields& pFields, const QString& pPfx = Store()) {
        // Cancellation::Evento builds the event, it is signed, then only the evento element is
        // kept, which drops the declaration so EnvEvento can embed it.
        return NfeXml::Elemento(NfeXml::Assinar(Cancellation::Evento(pFields), pPfx, Password(pPfx)), "evento");
    }

    static TClient::TReply SendEvent(const QByteArray& pSignedEvento) {
        TClient client(*s_authority, Store());
        // Sent with the store's TLS certificate, whichever certificate signed the evento.
        return client.Send("NFeRecepcaoEvento4", Cancellation::EnvEvento(pSignedEvento, 1), "retEnvEvento");
    }

    static TClient::TReply Consult(const QString& pKey) {
        TClient client(*s_authority, Store());
        return client.Send("NFeConsultaProtocolo4", Query(pKey), "retConsSitNFe");
    }

    // Inline statics need no definition outside the class; s_number starts at 1000 and only
    // FreshSale advances it.
    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline std::unique_ptr<TLocalAuthority> s_authority;
    static inline std::atomic<int> s_number{1000};
};

// What a document-level answer must be: the batch processed (104), its
// protNFe with the code, a protocol exactly when the number is spent.
void ExpectProtocol(const TClient::TReply& pReply, int pStatus, bool pWithProtocol) {
    // An ASSERT here returns only from this helper, so the calling test keeps running after a
    // transport or HTTP failure.
    ASSERT_EQ(pReply.Error, httplib::Error::Success);
    ASSERT_EQ(pReply.HttpStatus, 200) << pReply.Envelope.toStdString();
    EXPECT_EQ(SchemaError(pReply.Message, "retEnviNFe_v4.00.xsd"), "");
    EXPECT_EQ(Text(pReply.Message, "cStat"), QStringLiteral("104")) << pReply.Message.toStdString();
    // A document-level answer must carry protNFe; a batch refused as a whole, like 225, has none
    // and is checked elsewhere.
    const QByteArray protocol = NfeXml::Elemento(pReply.Message, "protNFe");
    ASSERT_FALSE(protocol.isEmpty()) << pReply.Message.toStdString();
    EXPECT_EQ(Text(protocol, "cStat").toInt(), pStatus) << Text(protocol, "xMotivo").toStdString();
    // pWithProtocol is true for an authorization (100) and a denial (110), and false for every
    // rejection row.
    EXPECT_EQ(!Text(protocol, "nProt").isEmpty(), pWithProtocol) << protocol.toStdString();
}

// ---------------------------------------------------------------- rejections

struct TRejectionCase {
    const char* Name;
    // Applied to the sale fields before the key and document are built, after any prior copy was
    // authorized.
    std::function<void(TSale&)> Sale;
    // Applied to the XML text before signing; AfterSigning changes the signed bytes, so only it
    // can break the signature.
    std::function<void(QString&)> BeforeSigning;
    std::function<void(QByteArray&)> AfterSigning;
    // Chooses the PFX that signs the XML; TLS always uses the store's certificate.
    enum class TSigner { Store, Other } Signer = TSigner::Store;
    // What went first, authorized: nothing, this very document, or another key with its number.
    enum class TPrior { None, Same, SameNumber } Prior = TPrior::None;
    int Code;
};

void Replace(QString& pXml, const QString& pFrom, const QString& pTo) {
    // Exactly one match is required so an edit hits the intended element; on a failure the ASSERT
    // leaves only Replace, and the document stays unedited.
    ASSERT_EQ(pXml.count(pFrom), 1) << pFrom.toStdString();
    pXml.replace(pFrom, pTo);
}

// Each row lists its fields in declaration order: name, sale edit, text edit, byte edit, signer,
// prior document and expected cStat.
const TRejectionCase kRejections[] = {
    {"lote fora do schema (sem natOp)",
     {},
     [](QString& x) { Replace(x, QStringLiteral("<natOp>VENDA</natOp>"), QString()); },
     {},
     TRejectionCase::TSigner::Store,
     TRejectionCase::TPrior::None,
     225},
    {"produção num autorizador de homologação",
     [](TSale& s) { s.Environment = QStringLiteral("1"); },
     {},
     {},
     TRejectionCase::TSigner::Store,
     TRejectionCase::TPrior::None,
     252},
    {"conteúdo alterado depois de assinado",
     {},
     {},
     [](QByteArray& x) { x.replace("<xMun>SAO PAULO</xMun>", "<xMun>SAO PAULA</xMun>"); },
     TRejectionCase::TSigner::Store,
     TRejectionCase::TPrior::None,
     297},
    {"assinado com o certificado de outra empresa",
     {},
     {},
     {},
     TRejectionCase::TSigner::Other,
     TRejectionCase::TPrior::None,
     213},
    {"chave com outro número",
     [](TSale& s) { s.NumberInKey = QString::number(s.Number.toInt() + 1); },
     {},
     {},
     TRejectionCase::TSigner::Store,
     TRejectionCase::TPrior::None,
     502},
    {"dígito verificador errado na chave e em cDV",
     [](TSale& s) {
         const QString key = NfceDeTeste::Key(s);
         // Takes the last digit of the key NfceDeTeste::Key builds and adds one modulo ten, so 9
         // becomes 0 and the digit always differs from the computed one.
         s.CheckDigit = QString::number((key.right(1).toInt() + 1) % 10);
     },
     {},
     {},
     TRejectionCase::TSigner::Store,
     TRejectionCase::TPrior::None,
     253},
    {"cNF em sequência",
     [](TSale& s) { s.RandomCode = QStringLiteral("12345678"); },
     {},
     {},
     TRejectionCase::TSigner::Store,
     TRejectionCase::TPrior::None,
     897},
    {"emitida 15 minutos antes",
     [](TSale& s) {
         // Issued fifteen minutes before now, in UTC-3 like FreshSale.
         s.IssuedAt = QDateTime::currentDateTimeUtc().addSecs(-15 * 60).toOffsetFromUtc(-3 * 3600).toString(
             QStringLiteral("yyyy-MM-ddTHH:mm:ss-03:00"));
     },
     {},
     {},
     TRejectionCase::TSigner::Store,
     TRejectionCase::TPrior::None,
     704},
    {"total da nota diferente da soma",
     {},
     [](QString& x) {
         // The total rises by 0.10 and the change falls by 0.10, so the paid amount still adds up
         // (25.49 + 4.51 = 30.00 and 25.59 + 4.41 = 30.00) and only the total against the items'
         // sum is broken.
         Replace(x, QStringLiteral("<vNF>25.49</vNF>"), QStringLiteral("<vNF>25.59</vNF>"));
         Replace(x, QStringLiteral("<vTroco>4.51</vTroco>"), QStringLiteral("<vTroco>4.41</vTroco>"));
     },
     {},
     TRejectionCase::TSigner::Store,
     TRejectionCase::TPrior::None,
     610},
    {"a mesma NF-e outra vez", {}, {}, {}, TRejectionCase::TSigner::Store, TRejectionCase::TPrior::Same, 204},
    {"o mesmo número com outra chave",
     {},
     {},
     {},
     TRejectionCase::TSigner::Store,
     TRejectionCase::TPrior::SameNumber,
     539},
};

TEST_F(LocalAuthority, EachBrokenRuleGetsExactlyItsCode) {
    for (const TRejectionCase& row : kRejections) {
        SCOPED_TRACE(row.Name);
        // Each row gets a fresh number, so a document a row authorized cannot clash with the next
        // row.
        TSale sale = FreshSale();
        if (row.Prior != TRejectionCase::TPrior::None) {
            // The prior copy is taken before the row's edits. For SameNumber only the random code
            // differs, giving another key with the same number; for Same it is byte for byte the
            // document sent next.
            TSale first = sale;
            if (row.Prior == TRejectionCase::TPrior::SameNumber)
                first.RandomCode = QStringLiteral("73914682");
            ExpectProtocol(Authorize(Signed(first)), 100, true);
        }
        // The row's edit is applied only after the prior document, so that document stays valid
        // and authorized.
        if (row.Sale)
            row.Sale(sale);
        QByteArray nfe =
            Signed(sale, row.Signer == TRejectionCase::TSigner::Other ? Other() : Store(), row.BeforeSigning);
        if (row.AfterSigning) {
            const QByteArray before = nfe;
            row.AfterSigning(nfe);
            // The byte edit must change something, or the row would send a valid document and
            // report a misleading code.
            ASSERT_NE(nfe, before);
        }
        const TClient::TReply reply = Authorize(nfe);
        // A schema failure refuses the whole batch: the answer carries cStat 225 and no protNFe,
        // so ExpectProtocol's checks do not apply.
        if (row.Code == 225) {
            // Refused as a batch: no document in it was read.
            ASSERT_EQ(reply.HttpStatus, 200);
            EXPECT_EQ(SchemaError(reply.Message, "retEnviNFe_v4.00.xsd"), "");
            EXPECT_EQ(Text(reply.Message, "cStat"), QStringLiteral("225"));
            EXPECT_TRUE(NfeXml::Elemento(reply.Message, "protNFe").isEmpty());
            continue;
        }
        ExpectProtocol(reply, row.Code, false);
    }
}

// ---------------------------------------------------------------- cancellation (event 110111)

// What an event's answer must be: the lot processed (128), one retEvento with the code, a protocol exactly
// when the event was registered. Its retEvento.
QByteArray ExpectEvent(const TClient::TReply& pReply, int pStatus, bool pRegistered) {
    // Uses EXPECT rather than ASSERT because it returns a value, and a gtest ASSERT can only be
    // used in a function returning void.
    EXPECT_EQ(pReply.Error, httplib::Error::Success);
    EXPECT_EQ(pReply.HttpStatus, 200) << pReply.Envelope.toStdString();
    EXPECT_EQ(SchemaError(pReply.Message, "retEnvEventoCancNFe_v1.00.xsd"), "");
    EXPECT_EQ(Text(pReply.Message, "cStat"), QStringLiteral("128")) << pReply.Message.toStdString();
    const QByteArray retEvento = NfeXml::Elemento(pReply.Message, "retEvento");
    EXPECT_EQ(Text(retEvento, "cStat").toInt(), pStatus) << Text(retEvento, "xMotivo").toStdString();
    EXPECT_EQ(!Text(retEvento, "nProt").isEmpty(), pRegistered) << retEvento.toStdString();
    return retEvento;
}

struct TEventCase {
    const char* Name;
    // Unknown means a key the authority never saw; Denied means a document first denied with 110.
    enum class TDocument { Authorized, Denied, Unknown } Document = TDocument::Authorized;
    std::function<void(Cancellation::TEventFields&)> Fields;
    std::function<void(QByteArray&)> AfterSigning;
    TRejectionCase::TSigner Signer = TRejectionCase::TSigner::Store;
    // The document was cancelled first (with nSeqEvento 1).
    bool CancelledBefore = false;
    // Set on the authority just before sending; 0 puts every event outside the deadline.
    int DeadlineMinutes = 30;
    int Code = 0;
};

// Fields follow the struct's order: name, document kind, field edit, byte edit, signer, cancelled
// before, deadline in minutes and expected cStat.
const TEventCase kEventRejections[] = {
    {"justificativa com 14 caracteres",
     TEventCase::TDocument::Authorized,
     [](Cancellation::TEventFields& f) { f.Justification = QStringLiteral("Desistiu agora"); },
     {},
     TRejectionCase::TSigner::Store,
     false,
     30,
     215},
    {"produção num autorizador de homologação",
     TEventCase::TDocument::Authorized,
     [](Cancellation::TEventFields& f) { f.Environment = 1; },
     {},
     TRejectionCase::TSigner::Store,
     false,
     30,
     252},
    {"justificativa alterada depois de assinada",
     TEventCase::TDocument::Authorized,
     {},
     [](QByteArray& x) { x.replace("desistiu", "DESISTIU"); },
     TRejectionCase::TSigner::Store,
     false,
     30,
     297},
    {"assinado com o certificado de outra empresa",
     TEventCase::TDocument::Authorized,
     {},
     {},
     TRejectionCase::TSigner::Other,
     false,
     30,
     213},
    {"dígito verificador errado na chave",
     TEventCase::TDocument::Authorized,
     [](Cancellation::TEventFields& f) { f.Key = f.Key.left(43) + QString::number((f.Key.right(1).toInt() + 1) % 10); },
     {},
     TRejectionCase::TSigner::Store,
     false,
     30,
     236},
    {"outra empresa cancela a nota da loja",
     TEventCase::TDocument::Authorized,
     [](Cancellation::TEventFields& f) { f.Cnpj = kOtherCnpj; },
     {},
     TRejectionCase::TSigner::Other,
     false,
     30,
     574},
    {"chave que o autorizador não conhece",
     TEventCase::TDocument::Unknown,
     {},
     {},
     TRejectionCase::TSigner::Store,
     false,
     30,
     494},
    {"NF-e denegada", TEventCase::TDocument::Denied, {}, {}, TRejectionCase::TSigner::Store, false, 30, 205},
    {"protocolo de outra autorização",
     TEventCase::TDocument::Authorized,
     [](Cancellation::TEventFields& f) { f.Protocol = QStringLiteral("135269999999999"); },
     {},
     TRejectionCase::TSigner::Store,
     false,
     30,
     222},
    {"o mesmo cancelamento outra vez",
     TEventCase::TDocument::Authorized,
     {},
     {},
     TRejectionCase::TSigner::Store,
     true,
     30,
     573},
    {"novo cancelamento de uma NF-e cancelada",
     TEventCase::TDocument::Authorized,
     [](Cancellation::TEventFields& f) { f.Sequence = 2; },
     {},
     TRejectionCase::TSigner::Store,
     true,
     30,
     218},
    {"fora do prazo do estado",
     TEventCase::TDocument::Authorized,
     {},
     {},
     TRejectionCase::TSigner::Store,
     false,
     0,
     501},
};

TEST_F(LocalAuthority, EachBrokenCancellationRuleGetsExactlyItsCode) {
    for (const TEventCase& row : kEventRejections) {
        SCOPED_TRACE(row.Name);
        // The unknown case pairs a fresh, never-sent key with a made-up protocol; the others issue
        // a real document, denied when the row asks for it.
        std::pair<QString, QString> document =
            row.Document == TEventCase::TDocument::Unknown
                ? std::pair<QString, QString>{NfceDeTeste::Key(FreshSale()), QStringLiteral("135260000000001")}
                : Issued(row.Document == TEventCase::TDocument::Denied ? 110 : 0);
        if (row.CancelledBefore)
            ExpectEvent(SendEvent(SignedEvent(Cancelling(document))), 135, true);
        Cancellation::TEventFields fields = Cancelling(document);
        if (row.Fields)
            row.Fields(fields);
        QByteArray evento = SignedEvent(fields, row.Signer == TRejectionCase::TSigner::Other ? Other() : Store());
        if (row.AfterSigning) {
            const QByteArray before = evento;
            row.AfterSigning(evento);
            ASSERT_NE(evento, before);
        }
        // The deadline is restored to 30 right after the call, before any expectation can fail, so
        // later rows and tests see the default.
        s_authority->CancelDeadline(row.DeadlineMinutes);
        const TClient::TReply reply = SendEvent(evento);
        s_authority->CancelDeadline(30);
        // Like 225 for a batch, a 215 refuses the whole event lot, so no retEvento is expected.
        if (row.Code == 215) {
            // Refused whole: no evento in it was read.
            ASSERT_EQ(reply.HttpStatus, 200);
            EXPECT_EQ(SchemaError(reply.Message, "retEnvEventoCancNFe_v1.00.xsd"), "");
            EXPECT_EQ(Text(reply.Message, "cStat"), QStringLiteral("215"));
            EXPECT_TRUE(NfeXml::Elemento(reply.Message, "retEvento").isEmpty());
            continue;
        }
        ExpectEvent(reply, row.Code, false);
        // A refused event never enters the base: the document stands as it was.
        const TClient::TReply situation = Consult(document.first);
        if (row.Document == TEventCase::TDocument::Authorized) {
            EXPECT_EQ(Text(situation.Message, "cStat").toInt(), row.CancelledBefore ? 101 : 100);
        }
    }
}

TEST_F(LocalAuthority, RegistersACancellationWithinTheDeadlineAndTheConsultationShowsIt) {
    struct TCase {
        const char* Name;
        int DeadlineMinutes;
        bool AcceptLate;
        int Registered;  // retEvento's cStat
        int Situation;   // the consultation's cStat afterwards
    };
    // Inside the deadline the event is registered as 135 and the document then consults as 101;
    // outside it, with late cancels accepted, as 155 and 151.
    for (const TCase& c : {TCase{"no prazo", 30, false, 135, 101}, TCase{"fora do prazo aceito", 0, true, 155, 151}}) {
        SCOPED_TRACE(c.Name);
        const std::pair<QString, QString> document = Issued();
        const QByteArray evento = SignedEvent(Cancelling(document));
        // Both switches are set only for this send and reset at once, so the next case starts from
        // a 30-minute deadline with late cancels refused.
        s_authority->CancelDeadline(c.DeadlineMinutes);
        s_authority->LateCancel(c.AcceptLate);
        const TClient::TReply reply = SendEvent(evento);
        s_authority->CancelDeadline(30);
        s_authority->LateCancel(false);
        const QByteArray retEvento = ExpectEvent(reply, c.Registered, true);
        EXPECT_EQ(Text(retEvento, "chNFe"), document.first);
        EXPECT_EQ(Text(retEvento, "tpEvento"), QStringLiteral("110111"));
        EXPECT_TRUE(Text(retEvento, "dhRegEvento").endsWith(QStringLiteral("-03:00")));
        // The signed evento and its answer are the document the store keeps.
        const QByteArray proc = "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">" +
                                evento + retEvento + "</procEventoNFe>";
        EXPECT_EQ(SchemaError(proc, "procEventoCancNFe_v1.00.xsd"), "");

        const TClient::TReply situation = Consult(document.first);
        EXPECT_EQ(SchemaError(situation.Message, "retConsSitNFe_v4.00.xsd"), "");
        EXPECT_EQ(Text(situation.Message, "cStat").toInt(), c.Situation);
        EXPECT_EQ(Text(NfeXml::Elemento(situation.Message, "protNFe"), "nProt"), document.second);
        const QByteArray kept = NfeXml::Elemento(situation.Message, "procEventoNFe");
        EXPECT_EQ(Text(NfeXml::Elemento(kept, "retEvento"), "nProt"), Text(retEvento, "nProt"));
        // The kept evento must still verify, so the consultation returns it unchanged.
        EXPECT_TRUE(NfeXml::VerifySignature(NfeXml::Elemento(kept, "evento")).Valid);

        // back() is the latest event the authority recorded, which must be this one with the
        // authorization's protocol.
        const std::vector<TLocalAuthority::TEvent> events = s_authority->Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().Key, document.first);
        EXPECT_EQ(events.back().Status, c.Registered);
        EXPECT_EQ(events.back().AuthorizationProtocol, document.second);
    }
}

TEST_F(LocalAuthority, ALostEventAnswerLeavesTheDocumentCancelled) {
    const std::pair<QString, QString> document = Issued();
    // The authority registers the event but drops its answer, so the client sees a transport error
    // while the document is already cancelled.
    s_authority->LoseNextAnswer();
    const TClient::TReply lost = SendEvent(SignedEvent(Cancelling(document)));
    EXPECT_NE(lost.Error, httplib::Error::Success);
    EXPECT_EQ(Text(Consult(document.first).Message, "cStat"), QStringLiteral("101"));
    // Sent again, the same event is a duplicate of the registered one.
    ExpectEvent(SendEvent(SignedEvent(Cancelling(document))), 573, false);
}

// ---------------------------------------------------------------- voiding

// A range of the store's numbers no other case uses, as its till voids it.
Voiding::TRangeFields Unused(int pCount = 2) {
    // fetch_add reserves pCount numbers per call: the first call with 2 gives 500000 to 500001,
    // the next starts at 500002, well away from the sale numbers.
    static std::atomic<int> next{500000};
    Voiding::TRangeFields fields;
    fields.Uf = 35;
    // The year is taken in UTC-3, so near midnight on New Year's Eve it follows the store's clock
    // and not UTC.
    fields.Year = QDateTime::currentDateTimeUtc().toOffsetFromUtc(-3 * 3600).date().year();
    fields.Cnpj = kCnpj;
    fields.Series = 1;
    fields.From = next.fetch_add(pCount);
    fields.To = fields.From + pCount - 1;
    fields.Justification = QStringLiteral("Numeração não utilizada: venda interrompida no caixa");
    return fields;
}

struct TVoidingCase {
    const char* Name;
    std::function<void(Voiding::TRangeFields&)> Fields;
    std::function<void(QByteArray&)> AfterSigning;
    TRejectionCase::TSigner Signer = TRejectionCase::TSigner::Store;
    // What the base holds of the range first: an authorized document in it, or the range voided.
    enum class TBefore { Nothing, Authorized, Voided } Before = TBefore::Nothing;
    int Code = 0;
};

TEST_F(LocalAuthority, EachBrokenVoidingRuleGetsExactlyItsCode) {
    using TBefore = TVoidingCase::TBefore;
    using TSigner = TRejectionCase::TSigner;
    const TVoidingCase cases[] = {
        {"justificativa com 14 caracteres",
         [](Voiding::TRangeFields& f) { f.Justification = QStringLiteral("Caixa desligou"); },
         {},
         TSigner::Store,
         TBefore::Nothing,
         215},
        {"Id que não repete os campos",
         {},
         [](QByteArray& x) {
             // Puts a 9 right after the 8-character "<nNFFin>" tag, so 500001 reads 9500001 in the
             // body while the signed Id still holds the old fields; expected as a schema refusal,
             // 225.
             const qsizetype at = x.indexOf("<nNFFin>") + 8;
             x.insert(at, "9");
         },
         TSigner::Store,
         TBefore::Nothing,
         225},
        {"produção num autorizador de homologação",
         [](Voiding::TRangeFields& f) { f.Environment = 1; },
         {},
         TSigner::Store,
         TBefore::Nothing,
         252},
        {"justificativa alterada depois de assinada",
         {},
         [](QByteArray& x) { x.replace("interrompida", "INTERROMPIDA"); },
         TSigner::Store,
         TBefore::Nothing,
         297},
        {"assinado com o certificado de outra empresa", {}, {}, TSigner::Other, TBefore::Nothing, 213},
        {"ano que ainda não chegou",
         [](Voiding::TRangeFields& f) { f.Year += 1; },
         {},
         TSigner::Store,
         TBefore::Nothing,
         453},
        {"faixa invertida",
         [](Voiding::TRangeFields& f) { std::swap(f.From, f.To); },
         {},
         TSigner::Store,
         TBefore::Nothing,
         224},
        {"número já autorizado na faixa", {}, {}, TSigner::Store, TBefore::Authorized, 241},
        {"faixa que cruza uma já inutilizada", {}, {}, TSigner::Store, TBefore::Voided, 256},
    };
    for (const TVoidingCase& row : cases) {
        SCOPED_TRACE(row.Name);
        Voiding::TRangeFields fields = Unused();
        // Authorizes a sale numbered at the range's last number first, so the range then contains
        // an authorized document.
        if (row.Before == TBefore::Authorized) {
            TSale sale = FreshSale();
            sale.Number = QString::number(fields.To);
            ExpectProtocol(Authorize(Signed(sale)), 100, true);
        }
        if (row.Before == TBefore::Voided) {
            // Voids only the last number first (From set to To), so the full range sent next
            // overlaps an existing voiding.
            Voiding::TRangeFields first = fields;
            first.From = first.To;
            TClient client(*s_authority, Store());
            const QByteArray signedFirst =
                NfeXml::Elemento(NfeXml::Assinar(Voiding::InutNFe(first), Store(), Password(Store())), "inutNFe");
            ASSERT_EQ(Text(client.Send("NFeInutilizacao4", signedFirst, "retInutNFe").Message, "cStat"),
                      QStringLiteral("102"));
        }
        // The row's field edit comes after the setup; "faixa invertida" swaps From and To, and
        // "ano que ainda não chegou" moves the year one ahead.
        if (row.Fields)
            row.Fields(fields);
        const QString pfx = row.Signer == TSigner::Other ? Other() : Store();
        QByteArray message = NfeXml::Elemento(NfeXml::Assinar(Voiding::InutNFe(fields), pfx, Password(pfx)), "inutNFe");
        if (row.AfterSigning) {
            const QByteArray before = message;
            row.AfterSigning(message);
            ASSERT_NE(message, before);
        }
        // The count before the send lets the test show a refused voiding adds nothing.
        const size_t voidedBefore = s_authority->Voidings().size();
        TClient client(*s_authority, Store());
        const TClient::TReply reply = client.Send("NFeInutilizacao4", message, "retInutNFe");
        ASSERT_EQ(reply.HttpStatus, 200) << reply.Envelope.toStdString();
        EXPECT_EQ(SchemaError(reply.Message, "retInutNFe_v4.00.xsd"), "");
        EXPECT_EQ(Text(reply.Message, "cStat").toInt(), row.Code) << Text(reply.Message, "xMotivo").toStdString();
        EXPECT_TRUE(Text(reply.Message, "nProt").isEmpty());
        // A refused voiding never enters the base.
        EXPECT_EQ(s_authority->Voidings().size(), voidedBefore);
    }
}

TEST_F(LocalAuthority, AVoidedRangeIsKeptAndNoDocumentTakesItsNumbers) {
    // Three numbers, so From + 1 below lies strictly inside the range.
    const Voiding::TRangeFields fields = Unused(3);
    const QByteArray message =
        NfeXml::Elemento(NfeXml::Assinar(Voiding::InutNFe(fields), Store(), Password(Store())), "inutNFe");
    TClient client(*s_authority, Store());
    const TClient::TReply reply = client.Send("NFeInutilizacao4", message, "retInutNFe");
    ASSERT_EQ(Text(reply.Message, "cStat"), QStringLiteral("102")) << Text(reply.Message, "xMotivo").toStdString();
    // The protocol must be exactly fifteen digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{15}$")).match(Text(reply.Message, "nProt")).hasMatch());
    EXPECT_EQ(Text(reply.Message, "nNFIni").toInt(), fields.From);
    EXPECT_EQ(Text(reply.Message, "nNFFin").toInt(), fields.To);
    // The signed inutNFe and its answer joined into ProcInutNFe must pass the schema.
    const QByteArray proc = "<ProcInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + message +
                            reply.Message + "</ProcInutNFe>";
    EXPECT_EQ(SchemaError(proc, "procInutNFe_v4.00.xsd"), "");

    // Kept across a restart, and a document with a number of the range is refused.
    s_authority->Restart();
    TSale sale = FreshSale();
    sale.Number = QString::number(fields.From + 1);
    ExpectProtocol(Authorize(Signed(sale)), 206, false);
    ASSERT_FALSE(s_authority->Voidings().empty());
    EXPECT_EQ(s_authority->Voidings().back().From, fields.From);
}

// ---------------------------------------------------------------- authorization

TEST_F(LocalAuthority, AuthorizesAValidDocumentWithAProtocolThatCompletesTheNfeProc) {
    const TSale sale = FreshSale();
    const QByteArray nfe = Signed(sale);
    const TClient::TReply reply = Authorize(nfe);
    ExpectProtocol(reply, 100, true);
    const QByteArray protocol = NfeXml::Elemento(reply.Message, "protNFe");
    EXPECT_EQ(Text(protocol, "chNFe"), NfceDeTeste::Key(sale));
    EXPECT_EQ(Text(protocol, "xMotivo"), QStringLiteral("Autorizado o uso da NF-e"));
    // digVal must repeat the DigestValue of the signed document, tying the protocol to exactly
    // these bytes.
    EXPECT_EQ(Text(protocol, "digVal"), Text(nfe, "DigestValue"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{15}$")).match(Text(protocol, "nProt")).hasMatch());
    const QDateTime received = QDateTime::fromString(Text(protocol, "dhRecbto"), Qt::ISODate);
    ASSERT_TRUE(received.isValid()) << Text(protocol, "dhRecbto").toStdString();
    EXPECT_TRUE(Text(protocol, "dhRecbto").endsWith(QStringLiteral("-03:00")));
    // The receipt time must be within ten minutes of now, whatever offset it is written in.
    EXPECT_LT(std::abs(received.secsTo(QDateTime::currentDateTimeUtc())), 600);

    // The signed NFe and its protocol are the document the store keeps and gives the consumer.
    const QByteArray proc = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" +
                            WithoutDeclaration(nfe) + protocol + "</nfeProc>";
    EXPECT_EQ(SchemaError(proc, "procNFe_v4.00.xsd"), "");

    // Two authorizations never share a protocol.
    const TClient::TReply second = Authorize(Signed(FreshSale()));
    ExpectProtocol(second, 100, true);
    // Each authorization has its own protocol number.
    EXPECT_NE(Text(second.Message, "nProt"), Text(protocol, "nProt"));
}

TEST_F(LocalAuthority, AnswersByReceiptWhenAskedOrSwitched) {
    struct TCase {
        const char* Name;
        const char* IndSinc;
        bool Switch;
    };
    // indSinc "0" and the Async switch must both end the same way: 103 with a receipt and no
    // protNFe, then 104 and the protocol when the receipt is queried.
    for (const TCase& c : {TCase{"indSinc 0", "0", false}, TCase{"interruptor async", "1", true}}) {
        SCOPED_TRACE(c.Name);
        if (c.Switch)
            s_authority->Async(true);
        const TSale sale = FreshSale();
        const TClient::TReply sent = Authorize(Signed(sale), c.IndSinc);
        // The switch is turned off right after the send, so the receipt query and later tests run
        // synchronously.
        if (c.Switch)
            s_authority->Async(false);
        ASSERT_EQ(sent.HttpStatus, 200);
        EXPECT_EQ(SchemaError(sent.Message, "retEnviNFe_v4.00.xsd"), "");
        EXPECT_EQ(Text(sent.Message, "cStat"), QStringLiteral("103"));
        EXPECT_TRUE(NfeXml::Elemento(sent.Message, "protNFe").isEmpty());
        const QString receipt = Text(sent.Message, "nRec");
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{15}$")).match(receipt).hasMatch());

        TClient client(*s_authority, Store());
        const TClient::TReply result = client.Send("NFeRetAutorizacao4", ReceiptQuery(receipt), "retConsReciNFe");
        ASSERT_EQ(result.HttpStatus, 200);
        EXPECT_EQ(SchemaError(result.Message, "retConsReciNFe_v4.00.xsd"), "");
        EXPECT_EQ(Text(result.Message, "cStat"), QStringLiteral("104"));
        const QByteArray protocol = NfeXml::Elemento(result.Message, "protNFe");
        EXPECT_EQ(Text(protocol, "cStat"), QStringLiteral("100"));
        EXPECT_EQ(Text(protocol, "chNFe"), NfceDeTeste::Key(sale));
    }
    TClient client(*s_authority, Store());
    // A receipt the authority never issued gets 106.
    const TClient::TReply unknown =
        client.Send("NFeRetAutorizacao4", ReceiptQuery(QStringLiteral("351269999999999")), "retConsReciNFe");
    EXPECT_EQ(SchemaError(unknown.Message, "retConsReciNFe_v4.00.xsd"), "");
    EXPECT_EQ(Text(unknown.Message, "cStat"), QStringLiteral("106"));
}

TEST_F(LocalAuthority, ConsultationAndStatus) {
    const TSale sale = FreshSale();
    const TClient::TReply authorized = Authorize(Signed(sale));
    ExpectProtocol(authorized, 100, true);

    TClient client(*s_authority, Store());
    const TClient::TReply known = client.Send("NFeConsultaProtocolo4", Query(NfceDeTeste::Key(sale)), "retConsSitNFe");
    EXPECT_EQ(SchemaError(known.Message, "retConsSitNFe_v4.00.xsd"), "");
    EXPECT_EQ(Text(known.Message, "cStat"), QStringLiteral("100"));
    EXPECT_EQ(Text(known.Message, "nProt"), Text(authorized.Message, "nProt"));

    // A rejected document never entered the base.
    TSale rejected = FreshSale();
    // A random code the authority refuses with 897, so the document is rejected and, as the
    // consultation then shows, never stored.
    rejected.RandomCode = QStringLiteral("11111111");
    ExpectProtocol(Authorize(Signed(rejected)), 897, false);
    // A key never sent and the rejected document's key must both get 217.
    for (const QString& key : {NfceDeTeste::Key(FreshSale()), NfceDeTeste::Key(rejected)}) {
        const TClient::TReply unknown = client.Send("NFeConsultaProtocolo4", Query(key), "retConsSitNFe");
        EXPECT_EQ(SchemaError(unknown.Message, "retConsSitNFe_v4.00.xsd"), "");
        EXPECT_EQ(Text(unknown.Message, "cStat"), QStringLiteral("217"));
        EXPECT_EQ(Text(unknown.Message, "xMotivo"),
                  QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"));
    }

    // The status service answers 107 with the literal "Serviço em Operação".
    const TClient::TReply status = client.Send(
        "NFeStatusServico4",
        "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
        "<xServ>STATUS</xServ></consStatServ>",
        "retConsStatServ");
    EXPECT_EQ(SchemaError(status.Message, "retConsStatServ_v4.00.xsd"), "");
    EXPECT_EQ(Text(status.Message, "cStat"), QStringLiteral("107"));
    EXPECT_EQ(Text(status.Message, "xMotivo"), QStringLiteral("Serviço em Operação"));
}

TEST_F(LocalAuthority, AnUnreadableEnvelopeGetsAFault) {
    TClient client(*s_authority, Store());
    // Both a body that is not XML and a readable envelope with an unexpected element must be
    // refused with HTTP 400 and a SOAP Fault.
    for (const QByteArray& envelope :
         {QByteArray("not xml at all"), Soap::Envelope(QStringLiteral("NFeAutorizacao4"), "<outra/>")}) {
        const TClient::TReply reply = client.SendEnvelope("NFeAutorizacao4", envelope, "retEnviNFe");
        EXPECT_EQ(reply.HttpStatus, 400);
        EXPECT_FALSE(NfeXml::Elemento(reply.Envelope, "Fault").isEmpty()) << reply.Envelope.toStdString();
    }
}

// ---------------------------------------------------------------- denial

TEST_F(LocalAuthority, ADenialSpendsTheNumber) {
    // The denial switch serves one authorization only; the denied document still gets a protocol,
    // so its number is spent.
    s_authority->RejectNext(110);
    const TSale sale = FreshSale();
    const TClient::TReply denied = Authorize(Signed(sale));
    ExpectProtocol(denied, 110, true);

    TClient client(*s_authority, Store());
    const TClient::TReply known = client.Send("NFeConsultaProtocolo4", Query(NfceDeTeste::Key(sale)), "retConsSitNFe");
    EXPECT_EQ(Text(known.Message, "cStat"), QStringLiteral("110"));

    // The switch served once: the same number with another key finds it spent; the same key, denied.
    TSale again = sale;
    again.RandomCode = QStringLiteral("73914682");
    // The same number under another key finds it spent (539), and the very same key is refused as
    // denied (205).
    ExpectProtocol(Authorize(Signed(again)), 539, false);
    ExpectProtocol(Authorize(Signed(sale)), 205, false);

    // Another code rejects without spending the number.
    s_authority->RejectNext(778);
    const TSale rejected = FreshSale();
    ExpectProtocol(Authorize(Signed(rejected)), 778, false);
    ExpectProtocol(Authorize(Signed(rejected)), 100, true);
}

// ---------------------------------------------------------------- transport switches

TEST_F(LocalAuthority, DownClosesEveryConnectionWithoutAnAnswer) {
    // Down is turned off right after the one call, before the expectations, so a failed check
    // cannot leave the authority down for later tests.
    s_authority->Down(600);
    const TClient::TReply down = Authorize(Signed(FreshSale()));
    s_authority->Down(0);
    EXPECT_NE(down.Error, httplib::Error::Success);
    // The error must come after a completed handshake, which tells a closed connection apart from
    // a refused certificate.
    EXPECT_NE(down.Error, httplib::Error::SSLConnection);  // the handshake itself went through
    ExpectProtocol(Authorize(Signed(FreshSale())), 100, true);
}

TEST_F(LocalAuthority, ALostAnswerLeavesTheDocumentAuthorized) {
    s_authority->LoseNextAnswer();
    const TSale sale = FreshSale();
    const QByteArray nfe = Signed(sale);
    const TClient::TReply lost = Authorize(nfe);
    EXPECT_NE(lost.Error, httplib::Error::Success);

    // The authority's own state shows that the document whose answer was lost was still authorized
    // and numbered.
    const std::vector<TLocalAuthority::TDocument> state = s_authority->State();
    const auto kept = std::find_if(state.begin(), state.end(), [&](const TLocalAuthority::TDocument& d) {
        return d.Key == NfceDeTeste::Key(sale);
    });
    ASSERT_NE(kept, state.end());
    EXPECT_EQ(kept->Status, 100);
    EXPECT_EQ(kept->Number, sale.Number.toInt());
    EXPECT_FALSE(kept->Protocol.isEmpty());

    // The till that lost the answer finds it by consulting, or by sending again.
    TClient client(*s_authority, Store());
    const TClient::TReply known = client.Send("NFeConsultaProtocolo4", Query(NfceDeTeste::Key(sale)), "retConsSitNFe");
    EXPECT_EQ(Text(known.Message, "nProt"), kept->Protocol);
    // Resending the same document is a duplicate (204), and its reason quotes the protocol already
    // given.
    const TClient::TReply again = Authorize(nfe);
    ExpectProtocol(again, 204, false);
    EXPECT_TRUE(Text(NfeXml::Elemento(again.Message, "protNFe"), "xMotivo").contains(kept->Protocol));
}

TEST_F(LocalAuthority, ASlowAnswerStillComes) {
    // The answer is delayed but must still arrive within the client's 60-second read timeout.
    s_authority->Slow(1);
    const TClient::TReply reply = Authorize(Signed(FreshSale()));
    s_authority->Slow(0);
    ExpectProtocol(reply, 100, true);
}

TEST_F(LocalAuthority, AClientWithoutACertificateOfItsCaIsRefusedAtTheHandshake) {
    // Both no certificate at all and a self-signed one outside the authority's CA must fail with
    // SSLConnection.
    for (const QString& pfx : {QString(), SelfSigned()}) {
        SCOPED_TRACE(pfx.isEmpty() ? "sem certificado" : "autoassinado");
        TClient client(*s_authority, pfx);
        const TClient::TReply reply = client.Send("NFeStatusServico4",
                                                  "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                                  "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                                                  "<xServ>STATUS</xServ></consStatServ>",
                                                  "retConsStatServ");
        EXPECT_EQ(reply.Error, httplib::Error::SSLConnection);
    }
}

// ---------------------------------------------------------------- storage

TEST_F(LocalAuthority, ARestartKeepsWhatItDecided) {
    const TSale sale = FreshSale();
    const TClient::TReply authorized = Authorize(Signed(sale));
    ExpectProtocol(authorized, 100, true);
    const std::pair<QString, QString> cancelled = Issued();
    ExpectEvent(SendEvent(SignedEvent(Cancelling(cancelled))), 135, true);
    // After the restart the cancelled document still consults as 101 and the authorized one as 100
    // with the same protocol.
    s_authority->Restart();
    EXPECT_EQ(Text(Consult(cancelled.first).Message, "cStat"), QStringLiteral("101"));

    TClient client(*s_authority, Store());
    const TClient::TReply known = client.Send("NFeConsultaProtocolo4", Query(NfceDeTeste::Key(sale)), "retConsSitNFe");
    EXPECT_EQ(Text(known.Message, "cStat"), QStringLiteral("100"));
    EXPECT_EQ(Text(known.Message, "nProt"), Text(authorized.Message, "nProt"));
    // Its numbering goes on past what it gave before the restart.
    const TClient::TReply next = Authorize(Signed(FreshSale()));
    ExpectProtocol(next, 100, true);
    // Protocol numbers keep rising after a restart and are not reused.
    EXPECT_GT(Text(next.Message, "nProt").toLongLong(), Text(authorized.Message, "nProt").toLongLong());
}

TEST_F(LocalAuthority, ResetForgetsEverything) {
    const TSale sale = FreshSale();
    ExpectProtocol(Authorize(Signed(sale)), 100, true);
    ASSERT_FALSE(s_authority->State().empty());
    // Reset clears the whole base, so even a key authorized a moment before consults as 217.
    s_authority->Reset();
    EXPECT_TRUE(s_authority->State().empty());
    TClient client(*s_authority, Store());
    const TClient::TReply gone = client.Send("NFeConsultaProtocolo4", Query(NfceDeTeste::Key(sale)), "retConsSitNFe");
    EXPECT_EQ(Text(gone.Message, "cStat"), QStringLiteral("217"));
}

}  // namespace
