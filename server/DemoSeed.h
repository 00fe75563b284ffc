#pragma once

#include <QString>

class TFDataModuleConexao;

// The database that a fresh server starts with, so that the client has a till
// to sell on: the schema of every VO class and a demo store in São Paulo.
namespace DemoSeed {

// Whether the model's tables exist on the connection.
bool HasSchema(TFDataModuleConexao& connection);
// Creates the model's tables. Refuses a database that already has them: the
// schema script drops what it creates, and data must never go that way.
void CreateSchema(TFDataModuleConexao& connection);

// Whether the demo data was stored (the mark is in the server's tables).
bool IsSeeded(TFDataModuleConexao& connection);
// Stores the store's demo data (DadosDemonstracao) in one transaction with
// its mark, the certificate made in certificateFolder, and the operator
// "demo" on the open movement. The operator's password is drawn at random and
// returned: it is stored only as a hash, so the caller shows it once. Refuses
// a database that was seeded already.
QString Seed(TFDataModuleConexao& connection, const QString& certificateFolder);

}  // namespace DemoSeed
