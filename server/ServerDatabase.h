#pragma once

#include <QString>
#include <memory>

#include "server/ServerSettings.h"

class TFDataModuleConexao;

// The server's connections: one for start-up and one per worker thread, all
// to the database that the settings name.
namespace ServerDatabase {

// Opens a connection on the calling thread, current there. The embedded
// default is the file "quor.sqlite" in the data folder, whose parameter file
// the server writes on first use. Throws EQuorError.
std::unique_ptr<TFDataModuleConexao> Open(const TServerSettings& settings);
// For the ready line: the kind and where it is, never a password.
QString Describe(const TServerSettings& settings);

// Start-up: on the embedded default, the schema and the demo data on the
// first start (never twice); on other kinds the schema must exist
// (--init-schema). Then the server's own tables. Gives the demo operator's
// password when it was just created, else the empty text.
QString Prepare(TFDataModuleConexao& connection, const TServerSettings& settings);

// Why the store's invoices cannot be issued with these settings (the state
// asks for a QR code that needs the CSC, and the settings file gives none),
// naming the settings to fill in; empty when nothing is missing. Said at
// start-up so that the store learns it before the first customer.
QString FiscalSettingsProblem(TFDataModuleConexao& connection, const TServerSettings& settings);

}  // namespace ServerDatabase
