#pragma once

class TFDataModuleConexao;

// The demo data of a two-tier till on an empty database: the company, till
// configuration 1 with CFOP 5102, an open movement, the payment types, a unit,
// a few products and the numbering record. No operator is created, so the demo
// carries no password of its own.
namespace DadosDemonstracao {

// True when the database holds no till configuration table yet.
bool BancoVazio(TFDataModuleConexao& pConexao);
// Creates every table and writes the demo rows, in one transaction; pConexao
// becomes the calling thread's current connection.
void Criar(TFDataModuleConexao& pConexao);
// Criar when BancoVazio; a database that has its tables is left as it is.
void PrepararSeVazio(TFDataModuleConexao& pConexao);

}  // namespace DadosDemonstracao
