#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "model/NfeConfiguracaoVO.h"

// The certificate of the demo data: a self-signed A1 made on the first start,
// so that a newcomer's first sale yields a signed invoice. It is good for
// homologation only; a real A1 replaces it through the invoice configuration.
namespace CertificadoDemonstracao {

// An authority that issues certificates: its certificate and its private key,
// both PEM files.
struct TIssuer {
    QString CertificateFile;
    QString KeyFile;
};

// Makes an RSA 2048 key and a certificate for the company ("<razão
// social>:<CNPJ>", as the certifying authorities name an A1), self-signed or,
// given pIssuer, issued by that authority, and writes both as a PKCS#12 file
// readable by its owner only. Returns the file's password, drawn at random:
// the caller stores it and never shows it. Throws EQuorError when the file
// cannot be made or the issuer's files cannot be read.
QString Criar(const QString& pArquivo, const QString& pRazaoSocial, const QString& pCnpj,
              const TIssuer* pIssuer = nullptr);

// A certifying authority for homologation: a self-signed CA (O=Quor PDV, the
// given common name) written to pOut's two files, the key readable by its
// owner only. Throws EQuorError.
void CreateAuthority(const TIssuer& pOut, const QString& pCommonName);

// A TLS server certificate for the host names and IP addresses in pHosts,
// issued by pIssuer, written to pOut's two files (the key readable by its
// owner only). Throws EQuorError.
void CreateServerCertificate(const TIssuer& pOut, const TIssuer& pIssuer, const QStringList& pHosts);

// Every certificate made here says it is for homologation only, in its OU.
inline constexpr char kHomologationUnit[] = "SOMENTE HOMOLOGACAO";

// The invoice configuration of the demo company: the certificate in pPasta
// with its password beside it (CertificatePassword), none in the row;
// homologation in pUf, each invoice also kept as a file in pPasta/nfce. A
// certificate already there with its password file beside it is kept (one
// placed by the operator or issued by a test authority); otherwise a
// self-signed one is made.
std::unique_ptr<TNfeConfiguracaoVO> Configuracao(int pIdEmpresa, const QString& pRazaoSocial, const QString& pCnpj,
                                                 const QString& pUf, const QString& pPasta);

}  // namespace CertificadoDemonstracao
