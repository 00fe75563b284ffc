#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "fiscal/ConfiguracaoDanfe.h"

class TFDataModuleConexao;

// The NFC-e itself: the layout 4.00 XML of a stored sale, signed with the
// issuer's A1 certificate and checked against the tax authority's schema.
namespace NfeXml {

// The unsigned NFe/infNFe document of the sale with the given header id, read
// from the stored rows over the current connection, with infNFeSupl (QR code
// content and query address). Throws EQuorError when there is no such sale,
// when it has not closed, when its payments do not cover its total, when its
// key is not 44 digits with a right check digit, when the state asks for a
// CSC that the settings do not give, or when an item's ICMS situation does not
// fit the issuer's regime or its PIS or COFINS situation has no group here.
QByteArray Montar(int pIdVenda, const TConfiguracaoDanfe& pConfiguracao);

// Signs infNFe of the document, infEvento of an event or infInut of a voiding (an enveloped XML-DSig: C14N 1.0, SHA-1,
// RSA-SHA1, the certificate in KeyInfo/X509Data) with the PKCS#12 file and its
// password, legacy-encrypted files included. The password is used only to
// open the file. Throws EQuorError when the file cannot be opened with it.
QByteArray Assinar(const QByteArray& pXml, const QString& pCaminhoCertificado, const QString& pSenha);

// The issuer's RSA-SHA1 signature of a text (the offline QR code of version 3), with the certificate file
// that signs its invoices. Throws EQuorError when the file cannot be opened with the password.
QByteArray AssinarTexto(const QByteArray& pTexto, const QString& pCaminhoCertificado, const QString& pSenha);
// Whether pAssinatura is the RSA-SHA1 signature of pTexto by the certificate in the NFe's KeyInfo. Never throws.
bool ConfereAssinaturaTexto(const QByteArray& pNfe, const QByteArray& pTexto, const QByteArray& pAssinatura);

// What the signature of an NFe says: whether it holds, and who signed it.
struct TSignatureCheck {
    bool Valid = false;
    // Why it does not hold, for the log and the answer's wording.
    QString Reason;
    // The signer's certificate: its subject's CN and the CNPJ it names (the
    // ICP-Brasil otherName of an A1 when it has one, else the digits after
    // the last ':' of the CN); empty when not found.
    QString CommonName;
    QString Cnpj;
    // The base64 SHA-1 of infNFe the signature carries (the protocol's digVal).
    QString DigestValue;
};

// Verifies the signature of an NFe, an evento or an inutNFe document (its own document, as Elemento
// gives it): one reference, to infNFe or infEvento by its Id, whose digest is right, and a
// signature value that the certificate in KeyInfo verifies. Who issued the
// certificate is the caller's to judge. Never throws: unreadable bytes are an
// invalid signature with the reason.
TSignatureCheck VerifySignature(const QByteArray& pNfe);

// The folder of nfe_v4.00.xsd carried with the program.
QString PastaSchemasPadrao();

// Validates the document against nfe_v4.00.xsd of the folder (the folder
// carried with the program when empty). Throws EQuorError naming the first
// element that does not fit and the schema's message.
void Validar(const QByteArray& pXml, const QString& pPastaSchemas = QString());
// The same against another of the authority's schemas (enviNFe_v4.00.xsd,
// procNFe_v4.00.xsd, retEnviNFe_v4.00.xsd, …), a file name of the folder.
void ValidarSchema(const QByteArray& pXml, const QString& pArquivoSchema, const QString& pPastaSchemas = QString());

// The text of the first element of the document named pNome (its local name,
// in any namespace, at any depth); empty when there is none. Throws EQuorError
// when the document cannot be read.
QString TextoDoElemento(const QByteArray& pXml, const char* pNome);
// The first element named pNome with everything in it, written out as a
// document of its own (without the XML declaration, namespaces it uses
// declared on it), ready to be placed inside another message; empty when
// there is none. A signed element keeps its signature valid.
QByteArray Elemento(const QByteArray& pXml, const char* pNome);
// Every child of the root named pNome (the evento of an envEvento, say), each as Elemento gives it.
QList<QByteArray> Filhos(const QByteArray& pXml, const char* pNome);

// An offline invoice (tpEmis 9) once signed: its infNFeSupl's QR code gets the
// fields that only the signed document knows (the digest for version 2, the
// issuer's signature of the fields for version 3). infNFeSupl is outside what
// the XML signature covers, so the signature stands. Throws EQuorError when
// the QR cannot be made (version 2 without a CSC).
QByteArray ComQrCodeOffline(const QByteArray& pAssinada, const TConfiguracaoDanfe& pConfiguracao,
                            const QString& pCaminhoCertificado, const QString& pSenha);

// The signed document of the sale, made once and kept: the first call builds,
// signs and validates it with the company's invoice settings (certificate,
// schemas) and keeps it in the table QUOR_NFE_XML under the sale (made on
// first use); every later call, from any till or server, gets the kept bytes.
// Calls racing for one sale keep one document and all get it. When SalvarXml
// is "S" a copy goes to CaminhoSalvarXml as <key>-nfe.xml. Nothing is kept
// when any step fails. Returns the kept document.
QByteArray Gerar(int pIdVenda, const TConfiguracaoDanfe& pConfiguracao);
// Creates the tables of kept documents, of their authorization, of their events, of the attempts an offline
// invoice replaced and of the voided ranges when missing (Gerar does so on
// first use; a server does it at its start, before any request).
void CriarTabelaGuardadas(TFDataModuleConexao& pConexao);
// The kept document of the sale, if it has one.
std::optional<QByteArray> Guardada(int pIdVenda);
// Whether the company of the sale has a certificate to sign its invoice with.
bool TemCertificado(int pIdVenda);

// The certificate of the sale's company: its file and the password that opens
// it (kept beside it). Throws EQuorError when there is none.
struct TCertificado {
    QString Caminho;
    QString Senha;
};
TCertificado CertificadoDaVenda(int pIdVenda);

// The authorized invoice (the nfeProc) replaces the kept draft of the sale,
// in the caller's transaction. Throws EQuorError when the sale has no kept
// document with that key.
void SubstituirGuardada(int pIdVenda, const QString& pChave, const QByteArray& pXml);
// The kept draft of a rejected invoice goes: the sale is closed again later under a new key.
void DescartarGuardada(int pIdVenda);
// The copy of the authorized invoice in CaminhoSalvarXml, as <key>-procNFe.xml, in place of the draft's copy.
void GravarCopiaAutorizada(int pIdVenda, const QString& pChave, const QByteArray& pXml);
// The copy of a registered event of the invoice (its procEventoNFe) in CaminhoSalvarXml, as
// <key>-<tpEvento>-<nSeqEvento>-procEventoNFe.xml. Throws EQuorError when it cannot be written.
void GravarCopiaEvento(int pIdVenda, const QString& pChave, int pTpEvento, int pSequencia, const QByteArray& pXml);

}  // namespace NfeXml
