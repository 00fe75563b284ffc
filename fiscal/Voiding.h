#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class TFDataModuleConexao;

// The voiding of invoice numbers that were taken and never used (NFeInutilizacao4).
// A number is taken from the numbering before its sale is stored, and some never
// carry an invoice: the till was killed in between, the sale was given up before
// it closed, or the offline invoice of a sale took a new number while its normal
// attempt turned out never to have reached the authority. Such gaps are found per
// series and voided in ranges; the procInutNFe is kept in QUOR_NFE_INUTILIZACAO.
//
// Each range's row is claimed before anything goes, as the authorization's rows
// are, so that two processes never send the same range. SITUACAO:
//   P  nothing reached the authority; the next run sends it again;
//   E  a process is sending it now;
//   U  sent and the answer was lost: sent again, and a "range already voided"
//      answer then settles it;
//   A  voided (cStat 102): XML holds the procInutNFe;
//   R  refused, kept with the authority's reason for the store to look at.
namespace Voiding {

inline constexpr char kTable[] = "QUOR_NFE_INUTILIZACAO";

// What the inutNFe says.
struct TRangeFields {
    int Uf = 0;             // cUF
    int Year = 0;           // the four digits; the message carries the last two
    QString Cnpj;           // the issuer's
    int Model = 65;         // mod
    int Series = 0;         // serie
    int From = 0;           // nNFIni
    int To = 0;             // nNFFin
    QString Justification;  // xJust, 15 to 255 characters
    int Environment = 2;    // tpAmb
};
// The Id of infInut, "ID" and the fields it repeats.
QString Id(const TRangeFields& pFields);
// The unsigned inutNFe.
QByteArray InutNFe(const TRangeFields& pFields);

// Creates QUOR_NFE_INUTILIZACAO when missing.
void CreateTable(TFDataModuleConexao& pConexao);

// A range of unused numbers of a series.
struct TRange {
    QString Series;
    int From = 0;
    int To = 0;
    bool operator==(const TRange&) const = default;
};

// The numbers of every series that the numbering gave out and no document
// holds, in ranges, lowest first: below the highest number given out, from the
// lowest number of a sale of the series. A number held by an open sale, by an
// invoice, by a normal attempt that may be at the authority or by a range
// already in QUOR_NFE_INUTILIZACAO is no gap. Only numbers below a sale issued
// at least pQuietMinutes ago count: a number taken a moment ago may belong to
// a sale another till is storing right now.
std::vector<TRange> FindGaps(int pQuietMinutes);

enum class TState { Pending, Sending, Sent, Voided, Refused };

struct TOutcome {
    TRange Range;
    TState State = TState::Pending;
    int CStat = 0;
    QString Reason;    // xMotivo, or why nothing was sent
    QString Protocol;  // nProt of the voiding
};

// Voids every gap FindGaps finds (with [Autorizador] InutilizacaoCarenciaMinutos
// of pSettingsFile, 10 by default) and sends again the ranges left pending or
// unanswered, through the authority's settings of pSettingsFile, signed with
// the certificate of the series' invoices. One outcome per range tried.
// Throws EQuorError only for faults of this side.
std::vector<TOutcome> VoidGaps(const QString& pSettingsFile);

// Every range ever voided or tried, lowest first.
std::vector<TOutcome> Ranges();

}  // namespace Voiding
