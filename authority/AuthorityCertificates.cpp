/*
 * Finds and creates, in a data folder, the local authority's CA and TLS server certificate files,
 * and issues store A1 certificates signed by that CA. Prepare treats a pair as present only when
 * both its certificate and key files exist, and makes what is missing. IssueStoreCertificate
 * checks the CNPJ and name before calling Prepare, so bad input creates no files.
 */
#include "authority/AuthorityCertificates.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "fiscal/CertificatePassword.h"
#include "util/QuorError.h"

namespace AuthorityCertificates {

TFiles Paths(const QString& pDataDir) {
    const QDir dir(pDataDir);
    return {
        {dir.absoluteFilePath(QStringLiteral("ac.pem")), dir.absoluteFilePath(QStringLiteral("ac.key"))},
        {dir.absoluteFilePath(QStringLiteral("servidor.pem")), dir.absoluteFilePath(QStringLiteral("servidor.key"))}};
}

TFiles Prepare(const QString& pDataDir) {
    const TFiles files = Paths(pDataDir);
    const auto present = [](const CertificadoDemonstracao::TIssuer& p) {
        return QFileInfo::exists(p.CertificateFile) && QFileInfo::exists(p.KeyFile);
    };
    bool newAuthority = false;
    if (!present(files.Authority)) {
        CertificadoDemonstracao::CreateAuthority(files.Authority, QString::fromUtf8(kCommonName));
        newAuthority = true;
    }
    // A newly made CA forces a new server certificate even if the old files exist, since they were
    // issued by the CA just replaced.
    if (newAuthority || !present(files.Server))
        CertificadoDemonstracao::CreateServerCertificate(files.Server, files.Authority,
                                                         {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")});
    return files;
}

void IssueStoreCertificate(const QString& pDataDir, const QString& pPfx, const QString& pName, const QString& pCnpj) {
    // A punctuated CNPJ such as "12.345.678/0001-95" fails here; only the 14 bare digits pass.
    static const QRegularExpression cnpj(QStringLiteral("^\\d{14}$"));
    if (!cnpj.match(pCnpj).hasMatch())
        throw EQuorError(QStringLiteral("CNPJ deve ter 14 dígitos: %1").arg(pCnpj));
    if (pName.trimmed().isEmpty())
        throw EQuorError(QStringLiteral("Razão social vazia"));
    const TFiles files = Prepare(pDataDir);
    QString password = CertificadoDemonstracao::Criar(pPfx, pName.trimmed(), pCnpj, &files.Authority);
    CertificatePassword::Store(pPfx, password);
    // Overwrites the local copy of the password once it has been stored.
    password.fill(QLatin1Char('\0'));
}

}  // namespace AuthorityCertificates
