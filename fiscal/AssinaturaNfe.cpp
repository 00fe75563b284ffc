// The signature and the schema check of the invoice XML: libxml2 and xmlsec
// (OpenSSL back end). Kept apart from the document's layout so that only this
// file sees the C libraries.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <memory>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>
#include <openssl/x509v3.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include "fiscal/NfeXml.h"
#include "fiscal/OpenSslProviders.h"
#include "util/QuorError.h"

namespace AssinaturaNfeAux {

struct TLiberaDoc {
    void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};
struct TLiberaChave {
    void operator()(xmlSecKey* p) const { xmlSecKeyDestroy(p); }
};
struct TLiberaContexto {
    void operator()(xmlSecDSigCtx* p) const { xmlSecDSigCtxDestroy(p); }
};
struct TLiberaSchema {
    void operator()(xmlSchema* p) const { xmlSchemaFree(p); }
};
struct TLiberaValidacao {
    void operator()(xmlSchemaValidCtxt* p) const { xmlSchemaFreeValidCtxt(p); }
};
struct TLiberaParser {
    void operator()(xmlSchemaParserCtxt* p) const { xmlSchemaFreeParserCtxt(p); }
};
using TDoc = std::unique_ptr<xmlDoc, TLiberaDoc>;

// xmlsec reports to stderr by default; its first message of this thread (the cause, the later ones
// only name the callers) goes into our error instead.
thread_local QString t_erroXmlsec;

void GuardarErroXmlsec(const char*, int, const char*, const char* pObjeto, const char* pSujeito, int,
                       const char* pMensagem) {
    if (!t_erroXmlsec.isEmpty())
        return;
    t_erroXmlsec = QStringLiteral("%1 %2 %3")
                       .arg(QString::fromUtf8(pObjeto ? pObjeto : ""), QString::fromUtf8(pSujeito ? pSujeito : ""),
                            QString::fromUtf8(pMensagem ? pMensagem : ""))
                       .simplified();
}

// Once per process.
void IniciarXmlsec() {
    static std::once_flag iniciado;
    std::call_once(iniciado, [] {
        xmlInitParser();
        EnsureOpenSslProviders();
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecOpenSSLAppInit(nullptr) < 0 ||
            xmlSecOpenSSLInit() < 0)
            throw EQuorError(QStringLiteral("Não foi possível iniciar a biblioteca de assinatura XML"));
        xmlSecErrorsSetCallback(GuardarErroXmlsec);
        // The tax authorities ask for base64 without line breaks: one line longer than any value.
        xmlSecBase64SetDefaultLineSize(1 << 24);
    });
}

TDoc LerDocumento(const QByteArray& pXml) {
    TDoc doc(xmlReadMemory(pXml.constData(), static_cast<int>(pXml.size()), "nfe.xml", nullptr, XML_PARSE_NONET));
    if (!doc || !xmlDocGetRootElement(doc.get()))
        throw EQuorError(QStringLiteral("Documento XML da NFC-e ilegível"));
    return doc;
}

QByteArray Gravar(xmlDoc* pDoc) {
    xmlChar* texto = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(pDoc, &texto, &tamanho, "UTF-8");
    QByteArray saida(reinterpret_cast<const char*>(texto), tamanho);
    xmlFree(texto);
    return saida;
}

xmlNode* Filho(xmlNode* pPai, const char* pNome) {
    for (xmlNode* n = pPai ? pPai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST pNome))
            return n;
    return nullptr;
}

// One compiled schema per file, shared by every check: compiling it is the costly part.
const xmlSchema* Schema(const QString& pArquivo) {
    static std::mutex trava;
    static QHash<QString, std::shared_ptr<xmlSchema>> schemas;
    const std::lock_guard<std::mutex> guarda(trava);
    if (auto it = schemas.constFind(pArquivo); it != schemas.constEnd())
        return it->get();
    if (!QFileInfo::exists(pArquivo))
        throw EQuorError(QStringLiteral("Schema da NFC-e não encontrado: %1").arg(pArquivo));
    const std::unique_ptr<xmlSchemaParserCtxt, TLiberaParser> parser(
        xmlSchemaNewParserCtxt(QFile::encodeName(pArquivo).constData()));
    xmlSchemaSetParserStructuredErrors(
        parser.get(), [](void*, xmlErrorPtr) {}, nullptr);
    std::shared_ptr<xmlSchema> schema(xmlSchemaParse(parser.get()), TLiberaSchema());
    if (!schema)
        throw EQuorError(QStringLiteral("Schema da NFC-e ilegível: %1").arg(pArquivo));
    schemas.insert(pArquivo, schema);
    return schema.get();
}

// The tax authorities refuse line breaks and blanks between tags, which the
// signature's templates put in: whitespace-only texts go, and the
// certificate's base64 loses its surrounding line breaks.
void Compactar(xmlNode* pNo) {
    for (xmlNode* n = pNo ? pNo->children : nullptr; n;) {
        xmlNode* proximo = n->next;
        if (n->type == XML_TEXT_NODE && xmlIsBlankNode(n)) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        } else if (n->type == XML_ELEMENT_NODE) {
            Compactar(n);
        }
        n = proximo;
    }
}

void AparaCertificado(xmlNode* pNo) {
    for (xmlNode* n = pNo ? pNo->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, BAD_CAST "X509Certificate")) {
            xmlChar* texto = xmlNodeGetContent(n);
            const QByteArray aparado = QByteArray(reinterpret_cast<const char*>(texto)).trimmed();
            xmlFree(texto);
            xmlNodeSetContent(n, BAD_CAST aparado.constData());
        } else {
            AparaCertificado(n);
        }
    }
}

// The text of a child element, or empty.
QByteArray TextoDe(xmlNode* pNo) {
    if (!pNo)
        return {};
    xmlChar* texto = xmlNodeGetContent(pNo);
    const QByteArray valor(reinterpret_cast<const char*>(texto));
    xmlFree(texto);
    return valor.trimmed();
}

// The first element named pNome at or below pNo, depth first.
xmlNode* Procurar(xmlNode* pNo, const char* pNome) {
    for (xmlNode* n = pNo; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, BAD_CAST pNome))
            return n;
        if (xmlNode* achado = Procurar(n->children, pNome))
            return achado;
    }
    return nullptr;
}

// What a document of the authority signs, a child of the root: the invoice's infNFe, an event's infEvento, or
// a voiding's infInut.
xmlNode* ParteAssinada(xmlNode* pRaiz) {
    if (xmlNode* infNFe = Filho(pRaiz, "infNFe"))
        return infNFe;
    if (xmlNode* infEvento = Filho(pRaiz, "infEvento"))
        return infEvento;
    return Filho(pRaiz, "infInut");
}

// The value of the signed element's Id, made known to the document as an ID, so
// that a reference "#NFe..." (or "#ID110111...") finds it (no DTD declares the
// attribute as one). Empty when the element has no Id.
QByteArray RegistrarId(xmlDoc* pDoc, xmlNode* pInfNFe) {
    xmlAttr* id = pInfNFe ? xmlHasProp(pInfNFe, BAD_CAST "Id") : nullptr;
    if (!id)
        return {};
    xmlChar* valor = xmlNodeListGetString(pDoc, id->children, 1);
    const QByteArray texto(reinterpret_cast<const char*>(valor));
    if (!xmlGetID(pDoc, valor))
        xmlAddID(nullptr, pDoc, valor, id);
    xmlFree(valor);
    return texto;
}

struct TLiberaGerenciador {
    void operator()(xmlSecKeysMngr* p) const { xmlSecKeysMngrDestroy(p); }
};
struct TLiberaNomes {
    void operator()(GENERAL_NAMES* p) const { GENERAL_NAMES_free(p); }
};

// Only digits of the text.
QString Digitos(const QString& pTexto) {
    QString digitos;
    for (const QChar c : pTexto)
        if (c.isDigit())
            digitos += c;
    return digitos;
}

QString NomeComum(X509* pCertificado) {
    X509_NAME* nome = X509_get_subject_name(pCertificado);
    const int indice = nome ? X509_NAME_get_index_by_NID(nome, NID_commonName, -1) : -1;
    if (indice < 0)
        return {};
    unsigned char* utf8 = nullptr;
    const int tamanho = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, indice)));
    if (tamanho < 0)
        return {};
    const QString comum = QString::fromUtf8(reinterpret_cast<const char*>(utf8), tamanho);
    OPENSSL_free(utf8);
    return comum;
}

// The CNPJ of an A1: the ICP-Brasil otherName (OID 2.16.76.1.3.3) of its
// subject's alternative names when there is one, else the digits after the
// last ':' of its CN ("RAZAO SOCIAL:CNPJ").
QString CnpjDoCertificado(X509* pCertificado, const QString& pNomeComum) {
    const std::unique_ptr<GENERAL_NAMES, TLiberaNomes> nomes(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(pCertificado, NID_subject_alt_name, nullptr, nullptr)));
    for (int i = 0; nomes && i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME* nome = sk_GENERAL_NAME_value(nomes.get(), i);
        if (nome->type != GEN_OTHERNAME)
            continue;
        char oid[64] = {};
        OBJ_obj2txt(oid, sizeof oid, nome->d.otherName->type_id, 1);
        const ASN1_TYPE* valor = nome->d.otherName->value;
        if (qstrcmp(oid, "2.16.76.1.3.3") != 0 || !valor || valor->type == V_ASN1_BOOLEAN ||
            valor->type == V_ASN1_NULL || valor->type == V_ASN1_OBJECT || !valor->value.asn1_string)
            continue;
        const ASN1_STRING* texto = valor->value.asn1_string;
        const QString cnpj = Digitos(QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(texto)),
                                                         ASN1_STRING_length(texto)));
        if (cnpj.size() == 14)
            return cnpj;
    }
    const QString depois = pNomeComum.section(QLatin1Char(':'), -1).trimmed();
    return depois.size() == 14 && Digitos(depois) == depois ? depois : QString();
}

// Whether the key's certificate is its own issuer: the demo certificate that
// the program makes for itself, which no authority accepts for real invoices.
bool Autoassinado(xmlSecKey* pChave) {
    xmlSecKeyDataPtr dados = xmlSecKeyGetData(pChave, xmlSecOpenSSLKeyDataX509Id);
    X509* certificado = dados ? xmlSecOpenSSLKeyDataX509GetKeyCert(dados) : nullptr;
    return certificado && X509_check_issued(certificado, certificado) == X509_V_OK;
}

// The issuer's key and certificate from its PKCS#12 file.
std::unique_ptr<xmlSecKey, TLiberaChave> AbrirCertificado(const QString& pCaminho, const QString& pSenha) {
    // The password lives only in this buffer, wiped when the file is open.
    QByteArray senha = pSenha.toUtf8();
    t_erroXmlsec.clear();
    std::unique_ptr<xmlSecKey, TLiberaChave> chave(
        xmlSecOpenSSLAppPkcs12Load(QFile::encodeName(pCaminho).constData(), senha.constData(), nullptr, nullptr));
    senha.fill('\0');
    if (!chave)
        throw EQuorError(QStringLiteral("Certificado digital \"%1\" não pôde ser aberto: senha incorreta ou arquivo "
                                        "inválido")
                             .arg(QFileInfo(pCaminho).fileName()));
    return chave;
}

struct TLiberaMd {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct TLiberaX509 {
    void operator()(X509* p) const { X509_free(p); }
};

}  // namespace AssinaturaNfeAux

namespace NfeXml {

using namespace AssinaturaNfeAux;

QByteArray Assinar(const QByteArray& pXml, const QString& pCaminhoCertificado, const QString& pSenha) {
    IniciarXmlsec();
    TDoc doc = LerDocumento(pXml);
    xmlNode* nfe = xmlDocGetRootElement(doc.get());
    xmlNode* infNFe = ParteAssinada(nfe);
    const QByteArray id = RegistrarId(doc.get(), infNFe);
    if (id.isEmpty())
        throw EQuorError(QStringLiteral("Documento sem infNFe/@Id, infEvento/@Id ou infInut/@Id para assinar"));
    const QByteArray uri = "#" + id;

    xmlNode* assinatura =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    if (!assinatura)
        throw EQuorError(QStringLiteral("Não foi possível montar a assinatura da NFC-e"));
    xmlAddChild(nfe, assinatura);
    xmlNode* referencia =
        xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr, BAD_CAST uri.constData(), nullptr);
    xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
    xmlNode* x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!referencia || !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId) || !x509 ||
        !xmlSecTmplX509DataAddCertificate(x509))
        throw EQuorError(QStringLiteral("Não foi possível montar a assinatura da NFC-e"));

    std::unique_ptr<xmlSecKey, TLiberaChave> chave = AbrirCertificado(pCaminhoCertificado, pSenha);
    // The invoice's tpAmb is in ide, an event's or a voiding's in the signed element itself: the first one in it.
    if (TextoDe(Procurar(infNFe->children, "tpAmb")) == "1" && Autoassinado(chave.get()))
        throw EQuorError(QStringLiteral("O certificado \"%1\" é autoassinado (de demonstração) e não assina NFC-e de "
                                        "produção: configure o certificado A1 da empresa")
                             .arg(QFileInfo(pCaminhoCertificado).fileName()));

    const std::unique_ptr<xmlSecDSigCtx, TLiberaContexto> contexto(xmlSecDSigCtxCreate(nullptr));
    if (!contexto)
        throw EQuorError(QStringLiteral("Não foi possível preparar a assinatura da NFC-e"));
    contexto->signKey = chave.release();
    t_erroXmlsec.clear();
    // Before signing: SignedInfo is signed as it stands.
    Compactar(assinatura);
    if (xmlSecDSigCtxSign(contexto.get(), assinatura) < 0)
        throw EQuorError(QStringLiteral("Falha ao assinar a NFC-e: %1").arg(t_erroXmlsec));
    // KeyInfo, filled in by the signing, is outside what is signed.
    Compactar(assinatura);
    AparaCertificado(assinatura);
    return Gravar(doc.get());
}

QByteArray AssinarTexto(const QByteArray& pTexto, const QString& pCaminhoCertificado, const QString& pSenha) {
    IniciarXmlsec();
    const std::unique_ptr<xmlSecKey, TLiberaChave> chave = AbrirCertificado(pCaminhoCertificado, pSenha);
    EVP_PKEY* privada = xmlSecOpenSSLEvpKeyDataGetEvp(xmlSecKeyGetValue(chave.get()));
    const std::unique_ptr<EVP_MD_CTX, TLiberaMd> contexto(EVP_MD_CTX_new());
    size_t tamanho = 0;
    if (!privada || !contexto || EVP_DigestSignInit(contexto.get(), nullptr, EVP_sha1(), nullptr, privada) != 1 ||
        EVP_DigestSign(contexto.get(), nullptr, &tamanho, reinterpret_cast<const unsigned char*>(pTexto.constData()),
                       size_t(pTexto.size())) != 1)
        throw EQuorError(QStringLiteral("Não foi possível assinar o QR Code com o certificado"));
    QByteArray assinatura(qsizetype(tamanho), '\0');
    if (EVP_DigestSign(contexto.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                       reinterpret_cast<const unsigned char*>(pTexto.constData()), size_t(pTexto.size())) != 1)
        throw EQuorError(QStringLiteral("Não foi possível assinar o QR Code com o certificado"));
    assinatura.truncate(qsizetype(tamanho));
    return assinatura;
}

bool ConfereAssinaturaTexto(const QByteArray& pNfe, const QByteArray& pTexto, const QByteArray& pAssinatura) {
    QByteArray der;
    try {
        der = QByteArray::fromBase64(TextoDoElemento(pNfe, "X509Certificate").toLatin1());
    } catch (const EQuorError&) {
        return false;
    }
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    const std::unique_ptr<X509, TLiberaX509> certificado(d2i_X509(nullptr, &cursor, long(der.size())));
    EVP_PKEY* publica = certificado ? X509_get0_pubkey(certificado.get()) : nullptr;
    const std::unique_ptr<EVP_MD_CTX, TLiberaMd> contexto(EVP_MD_CTX_new());
    return publica && contexto && EVP_DigestVerifyInit(contexto.get(), nullptr, EVP_sha1(), nullptr, publica) == 1 &&
           EVP_DigestVerify(contexto.get(), reinterpret_cast<const unsigned char*>(pAssinatura.constData()),
                            size_t(pAssinatura.size()), reinterpret_cast<const unsigned char*>(pTexto.constData()),
                            size_t(pTexto.size())) == 1;
}

TSignatureCheck VerifySignature(const QByteArray& pNfe) {
    TSignatureCheck resultado;
    const auto falha = [&resultado](const QString& pMotivo) {
        resultado.Valid = false;
        resultado.Reason = pMotivo;
        return resultado;
    };
    IniciarXmlsec();
    TDoc doc;
    try {
        doc = LerDocumento(pNfe);
    } catch (const EQuorError& e) {
        return falha(e.Message());
    }
    xmlNode* nfe = xmlDocGetRootElement(doc.get());
    xmlNode* infNFe = ParteAssinada(nfe);
    const QByteArray id = RegistrarId(doc.get(), infNFe);
    if (id.isEmpty())
        return falha(QStringLiteral("Documento sem infNFe/@Id, infEvento/@Id ou infInut/@Id"));
    // The signature is the root's own child (NFe's, evento's); one elsewhere signs something else.
    xmlNode* assinatura = xmlSecFindChild(nfe, xmlSecNodeSignature, xmlSecDSigNs);
    if (!assinatura)
        return falha(QStringLiteral("Documento sem assinatura"));
    // What is signed must be infNFe, whole: one reference, by its Id.
    xmlNode* signedInfo = xmlSecFindChild(assinatura, xmlSecNodeSignedInfo, xmlSecDSigNs);
    int referencias = 0;
    QByteArray uri;
    for (xmlNode* n = signedInfo ? signedInfo->children : nullptr; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE || !xmlStrEqual(n->name, xmlSecNodeReference))
            continue;
        ++referencias;
        xmlChar* valor = xmlGetProp(n, BAD_CAST "URI");
        uri = valor ? QByteArray(reinterpret_cast<const char*>(valor)) : QByteArray();
        xmlFree(valor);
    }
    if (referencias != 1 || uri != "#" + id)
        return falha(QStringLiteral("A assinatura não se refere a %1 (%2)")
                         .arg(QString::fromUtf8(reinterpret_cast<const char*>(infNFe->name)), QString::fromUtf8(uri)));
    xmlNode* digest = Procurar(signedInfo, "DigestValue");
    resultado.DigestValue = QString::fromLatin1(TextoDe(digest));

    // One keys manager per thread, made once: making it loads the system's whole CA bundle, which cost more
    // than the verification itself. Each thread's own, as a manager is not shared between threads.
    thread_local const std::unique_ptr<xmlSecKeysMngr, TLiberaGerenciador> gerenciador = [] {
        std::unique_ptr<xmlSecKeysMngr, TLiberaGerenciador> novo(xmlSecKeysMngrCreate());
        if (novo && xmlSecOpenSSLAppDefaultKeysMngrInit(novo.get()) < 0)
            novo.reset();
        return novo;
    }();
    if (!gerenciador)
        return falha(QStringLiteral("Não foi possível preparar a verificação da assinatura"));
    const std::unique_ptr<xmlSecDSigCtx, TLiberaContexto> contexto(xmlSecDSigCtxCreate(gerenciador.get()));
    if (!contexto)
        return falha(QStringLiteral("Não foi possível preparar a verificação da assinatura"));
    // The certificate in KeyInfo gives the key; whether its issuer is trusted is the caller's question.
    contexto->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    // Only the transforms an NF-e signature uses: an XPath or XSLT one could sign less than infNFe.
    for (xmlSecTransformId t :
         {xmlSecTransformEnvelopedId, xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId,
          xmlSecTransformExclC14NId, xmlSecTransformSha1Id, xmlSecTransformSha256Id})
        xmlSecDSigCtxEnableReferenceTransform(contexto.get(), t);
    for (xmlSecTransformId t : {xmlSecTransformInclC14NId, xmlSecTransformInclC14NWithCommentsId,
                                xmlSecTransformExclC14NId, xmlSecTransformRsaSha1Id, xmlSecTransformRsaSha256Id})
        xmlSecDSigCtxEnableSignatureTransform(contexto.get(), t);
    t_erroXmlsec.clear();
    if (xmlSecDSigCtxVerify(contexto.get(), assinatura) < 0)
        return falha(QStringLiteral("Assinatura ilegível: %1").arg(t_erroXmlsec));
    if (contexto->status != xmlSecDSigStatusSucceeded)
        return falha(QStringLiteral("Assinatura difere do calculado"));
    xmlSecKeyDataPtr dados =
        contexto->signKey ? xmlSecKeyGetData(contexto->signKey, xmlSecOpenSSLKeyDataX509Id) : nullptr;
    X509* certificado = dados ? xmlSecOpenSSLKeyDataX509GetKeyCert(dados) : nullptr;
    if (!certificado)
        return falha(QStringLiteral("Assinatura sem certificado em KeyInfo"));
    resultado.CommonName = NomeComum(certificado);
    resultado.Cnpj = CnpjDoCertificado(certificado, resultado.CommonName);
    resultado.Valid = true;
    return resultado;
}

QString PastaSchemasPadrao() {
    return QStringLiteral(QUOR_NFE_SCHEMAS);
}

void Validar(const QByteArray& pXml, const QString& pPastaSchemas) {
    ValidarSchema(pXml, QStringLiteral("nfe_v4.00.xsd"), pPastaSchemas);
}

void ValidarSchema(const QByteArray& pXml, const QString& pArquivoSchema, const QString& pPastaSchemas) {
    const QString pasta = pPastaSchemas.trimmed().isEmpty() ? PastaSchemasPadrao() : pPastaSchemas.trimmed();
    // A file name only: the schema is one of the folder's, never a path that a document or a caller chose.
    if (pArquivoSchema.contains(QLatin1Char('/')) || pArquivoSchema.contains(QLatin1Char('\\')))
        throw EQuorError(QStringLiteral("Schema inválido: %1").arg(pArquivoSchema));
    const xmlSchema* schema = Schema(QDir(pasta).absoluteFilePath(pArquivoSchema));
    TDoc doc = LerDocumento(pXml);
    const std::unique_ptr<xmlSchemaValidCtxt, TLiberaValidacao> validacao(
        xmlSchemaNewValidCtxt(const_cast<xmlSchema*>(schema)));
    QString erro;
    xmlSchemaSetValidStructuredErrors(
        validacao.get(),
        [](void* pErro, xmlErrorPtr e) {
            auto* texto = static_cast<QString*>(pErro);
            if (!texto->isEmpty() || !e)
                return;
            const auto* no = static_cast<const xmlNode*>(e->node);
            *texto = QStringLiteral("%1: %2").arg(
                no && no->name ? QString::fromUtf8(reinterpret_cast<const char*>(no->name)) : QStringLiteral("?"),
                QString::fromUtf8(e->message ? e->message : "").trimmed());
        },
        &erro);
    if (xmlSchemaValidateDoc(validacao.get(), doc.get()) != 0)
        throw EQuorError(QStringLiteral("%1 inválido pelo schema %2: %3")
                             .arg(pArquivoSchema.startsWith(QLatin1String("nfe_")) ? QStringLiteral("NFC-e")
                                                                                   : QStringLiteral("Documento"),
                                  pArquivoSchema, erro.isEmpty() ? QStringLiteral("?") : erro));
}

QString TextoDoElemento(const QByteArray& pXml, const char* pNome) {
    const TDoc doc = LerDocumento(pXml);
    return QString::fromUtf8(TextoDe(Procurar(xmlDocGetRootElement(doc.get()), pNome)));
}

namespace {

// The element with everything in it, as a document of its own.
QByteArray Copiar(xmlNode* no, const char* pNome) {
    // A copy in a document of its own declares on its root the namespaces it uses, and only those: an
    // envelope's namespaces would otherwise enter the canonical form of a signed part.
    const TDoc proprio(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* copia = xmlDocCopyNode(no, proprio.get(), 1);
    if (!copia)
        throw EQuorError(QStringLiteral("Não foi possível copiar o elemento %1").arg(QLatin1String(pNome)));
    xmlDocSetRootElement(proprio.get(), copia);
    xmlDOMWrapCtxt* ajuste = xmlDOMWrapNewCtxt();
    xmlDOMWrapReconcileNamespaces(ajuste, copia, 0);
    xmlDOMWrapFreeCtxt(ajuste);
    xmlBuffer* saida = xmlBufferCreate();
    xmlNodeDump(saida, proprio.get(), copia, 0, 0);
    QByteArray bytes(reinterpret_cast<const char*>(xmlBufferContent(saida)), xmlBufferLength(saida));
    xmlBufferFree(saida);
    return bytes;
}

}  // namespace

QByteArray Elemento(const QByteArray& pXml, const char* pNome) {
    const TDoc doc = LerDocumento(pXml);
    xmlNode* no = Procurar(xmlDocGetRootElement(doc.get()), pNome);
    return no ? Copiar(no, pNome) : QByteArray();
}

QList<QByteArray> Filhos(const QByteArray& pXml, const char* pNome) {
    const TDoc doc = LerDocumento(pXml);
    QList<QByteArray> filhos;
    for (xmlNode* n = xmlDocGetRootElement(doc.get())->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST pNome))
            filhos << Copiar(n, pNome);
    return filhos;
}

}  // namespace NfeXml
