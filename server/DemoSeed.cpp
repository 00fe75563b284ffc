/*
 * Sets up a fresh database for the demo. It creates the model's schema only when neither of its
 * two marker tables is missing. It seeds demo data at most once, guarded by a mark among the
 * server's own facts. Seed writes the rows and the mark in one transaction. The operator's
 * password is random, stored only as a hash, and returned once.
 */
#include "server/DemoSeed.h"

#include <QDateTime>
#include <QRandomGenerator>

#include "controller/NfceOperadorController.h"
#include "fiscal/DadosDemonstracao.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeNumeroVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Schema.h"
#include "persistence/Transacao.h"
#include "server/ServerStore.h"
#include "util/QuorError.h"

namespace DemoSeed {

namespace {

// Seed stores the seeding time under this key; IsSeeded only checks that the key is there.
const QString kSeedMark = QStringLiteral("SEMENTE_DEMO");

QString RandomPassword() {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    // The alphabet has 56 characters and leaves out l, o, I, O, 0 and 1. Subtracting 1 from sizeof
    // drops the terminating NUL, so indices run 0..55.
    for (int i = 0; i < 16; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return password;
}

}  // namespace

bool HasSchema(TFDataModuleConexao& connection) {
    // Both tables must exist; a database with only one of them counts as having no schema.
    return ServerStore::TableExists(connection, TNfeNumeroVO::StaticClassInfo().TableName()) &&
           ServerStore::TableExists(connection, TNfeCabecalhoVO::StaticClassInfo().TableName());
}

void CreateSchema(TFDataModuleConexao& connection) {
    if (HasSchema(connection))
        throw EQuorError(QStringLiteral("O banco já tem as tabelas do Quor PDV; nada foi alterado."));
    TSchema::CriarEsquema(connection);
}

bool IsSeeded(TFDataModuleConexao& connection) {
    // Makes sure the server's tables exist, so the fact lookup has a table to read.
    ServerStore::EnsureTables(connection);
    return ServerStore::Fact(connection, kSeedMark).has_value();
}

QString Seed(TFDataModuleConexao& connection, const QString& certificateFolder) {
    if (IsSeeded(connection))
        throw EQuorError(QStringLiteral("Os dados de demonstração já estão no banco; nada foi alterado."));
    const QString password = RandomPassword();
    DadosDemonstracao::TDemoOptions options;
    options.CertificateFolder = certificateFolder;
    options.OperatorLogin = QStringLiteral("demo");
    options.OperatorPasswordHash = TNfceOperadorController::HashSenha(password);

    // The rows and their mark go in together.
    TTransacao transaction(connection);
    DadosDemonstracao::Criar(connection, options);
    // The mark's value is the current time in UTC, in ISO 8601 form.
    ServerStore::SetFact(connection, kSeedMark, QDateTime::currentDateTime().toUTC().toString(Qt::ISODate));
    transaction.Commit();
    return password;
}

}  // namespace DemoSeed
