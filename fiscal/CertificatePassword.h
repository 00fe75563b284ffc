#pragma once

#include <QString>
#include <QStringList>

class TFDataModuleConexao;
class TNfeConfiguracaoVO;

// The password of an A1 certificate lives in a file beside the certificate,
// "<certificate>.senha" ("loja.pfx" → "loja.senha"), readable by its owner
// only, never in NFE_CONFIGURACAO: a copy of the database, a backup or a
// reader of the table then holds no key to the certificate. The column keeps
// its place in the table and is left empty. Both deployments sign through
// Read, each with the files of its own machine.
namespace CertificatePassword {

// Where the password of pCertificate is kept.
QString FileFor(const QString& pCertificate);

// Writes the password beside the certificate, mode 0600, whole or not at all,
// and on the disk (the folder's entry included) when it returns. Throws
// EQuorError.
void Store(const QString& pCertificate, const QString& pPassword);

// The password that opens the configuration's certificate: its file's; the
// row's own only while there is no file and the row was not moved yet.
// Throws EQuorError, naming the file, when there is neither.
QString Read(const TNfeConfiguracaoVO& pConfiguracao);

// Moves each password still in clear in NFE_CONFIGURACAO (a database of an
// older release, or one that a peer wrote) to its file, and only then empties
// the column, so that a process that dies in the middle loses nothing: the
// next start finds the file written and empties the column. A row without a
// certificate path keeps its password, as there is nowhere beside it to put
// it. Uses the calling thread's current connection. One line per row for the
// log, never the password.
QStringList MoveOutOfDatabase(TFDataModuleConexao& pConexao);

}  // namespace CertificatePassword
