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
#include <openssl/x509v3.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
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

// Whether the key's certificate is its own issuer: the demo certificate that
// the program makes for itself, which no authority accepts for real invoices.
bool Autoassinado(xmlSecKey* pChave) {
    xmlSecKeyDataPtr dados = xmlSecKeyGetData(pChave, xmlSecOpenSSLKeyDataX509Id);
    X509* certificado = dados ? xmlSecOpenSSLKeyDataX509GetKeyCert(dados) : nullptr;
    return certificado && X509_check_issued(certificado, certificado) == X509_V_OK;
}

}  // namespace AssinaturaNfeAux

namespace NfeXml {

using namespace AssinaturaNfeAux;

QByteArray Assinar(const QByteArray& pXml, const QString& pCaminhoCertificado, const QString& pSenha) {
    IniciarXmlsec();
    TDoc doc = LerDocumento(pXml);
    xmlNode* nfe = xmlDocGetRootElement(doc.get());
    xmlNode* infNFe = Filho(nfe, "infNFe");
    xmlAttr* id = infNFe ? xmlHasProp(infNFe, BAD_CAST "Id") : nullptr;
    if (!id)
        throw EQuorError(QStringLiteral("Documento sem infNFe/@Id para assinar"));
    // The reference "#NFe..." finds infNFe through its Id, which no DTD declares as an ID.
    xmlChar* valorId = xmlNodeListGetString(doc.get(), id->children, 1);
    const QByteArray uri = QByteArray("#") + reinterpret_cast<const char*>(valorId);
    if (!xmlGetID(doc.get(), valorId))
        xmlAddID(nullptr, doc.get(), valorId, id);
    xmlFree(valorId);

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

    // The password lives only in this buffer, wiped when the file is open.
    QByteArray senha = pSenha.toUtf8();
    t_erroXmlsec.clear();
    std::unique_ptr<xmlSecKey, TLiberaChave> chave(xmlSecOpenSSLAppPkcs12Load(
        QFile::encodeName(pCaminhoCertificado).constData(), senha.constData(), nullptr, nullptr));
    senha.fill('\0');
    if (!chave)
        throw EQuorError(QStringLiteral("Certificado digital \"%1\" não pôde ser aberto: senha incorreta ou arquivo "
                                        "inválido")
                             .arg(QFileInfo(pCaminhoCertificado).fileName()));
    if (TextoDe(Filho(Filho(infNFe, "ide"), "tpAmb")) == "1" && Autoassinado(chave.get()))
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

QByteArray Elemento(const QByteArray& pXml, const char* pNome) {
    const TDoc doc = LerDocumento(pXml);
    xmlNode* no = Procurar(xmlDocGetRootElement(doc.get()), pNome);
    if (!no)
        return {};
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

}  // namespace NfeXml
