#pragma once

#include <QString>
#include <optional>

class TFDataModuleConexao;

// The approximate taxes that a consumer's receipt shows (Lei 12.741/2012):
// the public table of approximate rates that the store imports, kept in the
// database table QUOR_TRIBUTOS_APROXIMADOS, and the amounts of an item from
// it. The DANFE prints what ForItem gives for each item, summed, and the
// invoice's vTotTrib of an item is ForItem(...)->Total, so the two always
// agree to the cent.
//
// The file is the table as it is published: a CSV with ";" between fields,
// "." before the decimals of the percentages, dates as dd/mm/yyyy, in UTF-8
// or Latin-1, with the header
//   codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;
//   municipal;vigenciainicio;vigenciafim;chave;versao;fonte
// (tipo 0: an NCM of goods, 1: an NBS service, 2: a service of LC 116).
namespace ApproximateTaxes {

// The rates of one NCM for goods of one origin, in percent.
struct TRates {
    long double Federal = 0;    // nacionalfederal or importadosfederal, by the goods' origin
    long double State = 0;      // estadual
    long double Municipal = 0;  // municipal
    QString Source;             // fonte
    QString Version;            // versao
};

// An item's approximate taxes in reais, each rounded to the cent half away
// from zero; Total is their sum, the item's vTotTrib.
struct TItemTaxes {
    long double Federal = 0;
    long double State = 0;
    long double Municipal = 0;
    long double Total = 0;
    QString Source;
    QString Version;
};

struct TImportResult {
    int Rows = 0;
    // "UTF-8" or "Latin-1": how the file was read.
    QString Encoding;
    // The fonte and versao of the file's first row.
    QString Source;
    QString Version;
};

// Creates the table when the database does not have it, on any kind.
void CreateTable(TFDataModuleConexao& pConexao);

// Replaces the table's rows with those of the file, in one transaction. The
// whole file is read and checked before anything is written: a file that is
// not the table, or a line that does not fit, throws EQuorError naming the
// line, and the database keeps the rows it had.
TImportResult Import(TFDataModuleConexao& pConexao, const QString& pFile);

// Whether a table was imported into the database (it exists and has rows).
bool IsLoaded(TFDataModuleConexao& pConexao);

// Whether goods of this origin (orig of the ICMS group, 0 to 8) are taxed as
// national (0, 3, 4, 5, 8) or as imported (1, 2, 6, 7). Throws EQuorError for
// any other origin.
bool IsNational(int pOrigin);

// The rates of an NCM (8 digits, without an "ex") for goods of pOrigin, over
// the current connection; nothing when no table is loaded or it has no such
// NCM. Throws EQuorError for an origin outside 0 to 8.
std::optional<TRates> Lookup(const QString& pNcm, int pOrigin);

// The amounts of an item of net value pNetValue (vProd - vDesc + vOutro +
// vFrete + vSeg) at the given rates.
TItemTaxes Amounts(const TRates& pRates, long double pNetValue);

// Lookup and Amounts in one call: what the DANFE prints for an item and what
// the invoice writes as its vTotTrib; nothing when the table has no rates for it.
std::optional<TItemTaxes> ForItem(const QString& pNcm, int pOrigin, long double pNetValue);

}  // namespace ApproximateTaxes
