#pragma once

#include <QString>

#include "fiscal/CertificadoDemonstracao.h"

// The local authority's own certifying authority, made on its first start in
// its data folder: ac.pem/ac.key, the CA that issues the stores' A1
// certificates and that its HTTPS listener trusts for client certificates,
// and servidor.pem/servidor.key, its TLS certificate for 127.0.0.1 and
// localhost. Keys are readable by their owner only.
namespace AuthorityCertificates {

inline constexpr char kCommonName[] = "Quor PDV Autorizador Local de Teste";

struct TFiles {
    CertificadoDemonstracao::TIssuer Authority;
    CertificadoDemonstracao::TIssuer Server;
};

// Where the files of a data folder are.
TFiles Paths(const QString& pDataDir);

// Makes what is missing (a new CA makes a new server certificate too) and
// returns the files. Throws EQuorError.
TFiles Prepare(const QString& pDataDir);

// Issues an A1 for the company ("<razão social>:<CNPJ>") by the data
// folder's CA (made first when missing), as a PKCS#12 file with its password
// stored beside it (CertificatePassword). Throws EQuorError, also for a CNPJ
// that is not 14 digits.
void IssueStoreCertificate(const QString& pDataDir, const QString& pPfx, const QString& pName, const QString& pCnpj);

}  // namespace AuthorityCertificates
