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
// Stores the demo data in one transaction with its mark: the company with its
// address, till 1 and its configuration 1 (CFOP 5102, 2 value decimals), an
// open movement, the payment types 01, 03, 04 and 17, units, products, the
// numbering row of series "001", the operator "demo", and the invoice
// configuration with a self-signed homologation certificate made in
// certificateFolder (its password drawn at random and stored, never shown;
// invoices also kept as files in certificateFolder/nfce). The operator's
// password is drawn at random and returned: it is stored only as a hash, so
// the caller shows it once. Refuses a database that was seeded already.
QString Seed(TFDataModuleConexao& connection, const QString& certificateFolder);

// The check digit of a GTIN whose other digits are given (GS1 modulo 10).
int GtinCheckDigit(const QString& digits);

}  // namespace DemoSeed
