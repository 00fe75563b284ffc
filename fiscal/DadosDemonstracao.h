#pragma once

#include <QString>

class TFDataModuleConexao;

// The demo data on an empty database, so that a newcomer has a till to sell
// on: the company in São Paulo with its address, till 1 and its configuration
// 1 (CFOP 5102, 3 quantity and 2 value decimals), an open movement, the
// payment types 01, 03, 04 and 17, units, products, the numbering row of
// series "001", and the invoice configuration with a self-signed homologation
// certificate (its random password stored, never shown; invoices also kept
// as files in the certificate's folder/nfce).
namespace DadosDemonstracao {

// A two-tier till seeds a small shop for itself; a server seeds a fuller store
// for the tills it serves (more units and products, contact details, and
// registration dates at the start of the day).
enum class TDemoEdition { Till, Store };

struct TDemoOptions {
    TDemoEdition Edition = TDemoEdition::Till;
    // Where the demo certificate is made.
    QString CertificateFolder;
    // Creates every table in the same transaction, so that a failed seed leaves
    // an empty database that the next start fills again.
    bool CreateSchema = false;
    // The operator of the open movement; none when the login is empty, so that
    // the demo carries no login password of its own. Only the hash is given.
    QString OperatorLogin;
    QString OperatorPasswordHash;
};

// True when the database holds no till configuration table yet.
bool BancoVazio(TFDataModuleConexao& pConexao);
// Writes the demo rows in one transaction (joining the caller's, if one is
// open); pConexao becomes the calling thread's current connection.
void Criar(TFDataModuleConexao& pConexao, const TDemoOptions& pOpcoes);
// The till's demo, schema included, when BancoVazio; a database that has its
// tables is left as it is.
void PrepararSeVazio(TFDataModuleConexao& pConexao, const QString& pPastaDados);

// The check digit of a GTIN whose other digits are given (GS1 modulo 10).
int GtinCheckDigit(const QString& digits);

}  // namespace DadosDemonstracao
