#pragma once

#include <QString>
#include <memory>

#include "model/NfeConfiguracaoVO.h"

// The certificate of the demo data: a self-signed A1 made on the first start,
// so that a newcomer's first sale yields a signed invoice. It is good for
// homologation only; a real A1 replaces it through the invoice configuration.
namespace CertificadoDemonstracao {

// Makes an RSA 2048 key and a self-signed certificate for the company
// ("<razão social>:<CNPJ>", as the certifying authorities name an A1), and
// writes both as a PKCS#12 file readable by its owner only. Returns the
// file's password, drawn at random: the caller stores it and never shows it.
// Throws EQuorError when the file cannot be made.
QString Criar(const QString& pArquivo, const QString& pRazaoSocial, const QString& pCnpj);

// The invoice configuration of the demo company: a certificate made in
// pPasta with its password beside it (CertificatePassword), none in the row;
// homologation in pUf, each invoice also kept as a file in pPasta/nfce.
std::unique_ptr<TNfeConfiguracaoVO> Configuracao(int pIdEmpresa, const QString& pRazaoSocial, const QString& pCnpj,
                                                 const QString& pUf, const QString& pPasta);

}  // namespace CertificadoDemonstracao
