#include "fiscal/CertificatePassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "model/NfeConfiguracaoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/FilterBuilder.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "util/QuorError.h"

namespace CertificatePassword {

namespace {

// The rename that QSaveFile makes is durable only once the folder's entry is.
void SyncFolder(const QString& pFolder) {
    const int descriptor = ::open(QFile::encodeName(pFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// A file written by hand ("echo senha > loja.senha") ends in a line break that is no part of the password.
QString WithoutLineEnd(QByteArray pText) {
    if (pText.endsWith('\n'))
        pText.chop(1);
    if (pText.endsWith('\r'))
        pText.chop(1);
    return QString::fromUtf8(pText);
}

std::optional<QString> ReadFile(const QString& pFile) {
    QFile file(pFile);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw EQuorError(QStringLiteral("Não foi possível ler a senha do certificado digital em %1: %2")
                             .arg(pFile, file.errorString()));
    QByteArray text = file.readAll();
    QString password = WithoutLineEnd(text);
    text.fill('\0');
    return password;
}

}  // namespace

QString FileFor(const QString& pCertificate) {
    const QFileInfo certificate(pCertificate.trimmed());
    QString name = certificate.fileName();
    for (const QLatin1String suffix : {QLatin1String(".pfx"), QLatin1String(".p12")})
        if (name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size()) {
            name.chop(suffix.size());
            break;
        }
    return certificate.dir().filePath(name + QStringLiteral(".senha"));
}

void Store(const QString& pCertificate, const QString& pPassword) {
    if (pCertificate.trimmed().isEmpty())
        throw EQuorError(QStringLiteral("Sem o caminho do certificado digital, a senha não tem onde ser guardada."));
    const QString path = FileFor(pCertificate);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw EQuorError(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
    QByteArray text = pPassword.toUtf8();
    QSaveFile file(path);
    // The mode is set before the first byte: the password is never readable by others, not even for a moment.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(text) == text.size() && file.commit();
    text.fill('\0');
    if (!written)
        throw EQuorError(QStringLiteral("Não foi possível gravar a senha do certificado digital em %1: %2")
                             .arg(path, file.errorString()));
    SyncFolder(folder);
}

QString Read(const TNfeConfiguracaoVO& pConfiguracao) {
    const QString certificate = pConfiguracao.CertificadoDigitalCaminho.trimmed();
    if (certificate.isEmpty())
        throw EQuorError(QStringLiteral("Sem certificado digital configurado para assinar a NFC-e"));
    const QString path = FileFor(certificate);
    if (std::optional<QString> password = ReadFile(path))
        return *password;
    // A row not moved yet: a database that two-tier tills share, which no one till can move for the others.
    if (!pConfiguracao.CertificadoDigitalSenha.isEmpty())
        return pConfiguracao.CertificadoDigitalSenha;
    throw EQuorError(QStringLiteral("A senha do certificado digital %1 não está em %2: grave-a nesse arquivo, "
                                    "legível só pelo usuário que emite a NFC-e.")
                         .arg(certificate, path));
}

QStringList MoveOutOfDatabase(TFDataModuleConexao& pConexao) {
    using namespace Filter::Build;
    TFDataModuleConexao::SetAtual(&pConexao);
    const auto rows =
        TQuorORM::ConsultarLista<TNfeConfiguracaoVO>(c(&TNfeConfiguracaoVO::Id) > 0, QStringLiteral("-1"), false);
    const TVOClass& table = TNfeConfiguracaoVO::StaticClassInfo();
    const QString column = table.FindProperty(QStringLiteral("CertificadoDigitalSenha"))->ColumnName();
    QStringList said;
    for (const TNfeConfiguracaoVO* row : *rows) {
        const QString& password = row->CertificadoDigitalSenha;
        if (password.isEmpty())
            continue;
        const QString certificate = row->CertificadoDigitalCaminho.trimmed();
        if (certificate.isEmpty()) {
            said << QStringLiteral("NFE_CONFIGURACAO %1: a senha do certificado continua no banco, pois não há "
                                   "caminho de certificado ao lado do qual guardá-la.")
                        .arg(row->Id);
            continue;
        }
        const QString path = FileFor(certificate);
        // A file that already holds this password was written by a start that died before the column was
        // emptied; one that holds another is replaced, since the row is what signing has used until now.
        const std::optional<QString> kept = ReadFile(path);
        if (kept != password)
            Store(certificate, password);
        else if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw EQuorError(QStringLiteral("Não foi possível restringir o acesso a %1").arg(path));
        TTransacao transaction(pConexao);
        TQuorORM::ComandoSQLOuErro(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ? AND %2 = ?").arg(table.TableName(), column),
            {QString(QLatin1String("")), row->Id, password});
        transaction.Commit();
        said << QStringLiteral("NFE_CONFIGURACAO %1: a senha do certificado passou do banco para %2%3.")
                    .arg(row->Id)
                    .arg(path, kept.has_value() && kept != password ? QStringLiteral(" (no lugar da que lá estava)")
                                                                    : QString());
    }
    return said;
}

}  // namespace CertificatePassword
