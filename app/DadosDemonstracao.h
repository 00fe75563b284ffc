#pragma once

#include <QString>

class TFDataModuleConexao;

// The demo data of a two-tier till on an empty database: the company, till
// configuration 1 with CFOP 5102, an open movement, the payment types, a unit,
// a few products and the numbering record, and the invoice configuration with
// a self-signed homologation certificate made in the data folder (its random
// password stored, never shown). No operator is created, so the demo carries
// no login password of its own.
namespace DadosDemonstracao {

// True when the database holds no till configuration table yet.
bool BancoVazio(TFDataModuleConexao& pConexao);
// Creates every table and writes the demo rows, in one transaction; pConexao
// becomes the calling thread's current connection.
void Criar(TFDataModuleConexao& pConexao, const QString& pPastaDados);
// Criar when BancoVazio; a database that has its tables is left as it is.
void PrepararSeVazio(TFDataModuleConexao& pConexao, const QString& pPastaDados);

}  // namespace DadosDemonstracao
