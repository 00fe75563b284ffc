#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fiscal/ConfiguracaoDanfe.h"

class TFDataModuleConexao;

// Selling while the tax authority does not answer: the offline contingency of
// the NFC-e (tpEmis 9). The sale closes at once with an invoice signed here,
// whose DANFE says it was issued in contingency and is pending authorization;
// a transmitter sends the pending invoices, oldest first, as soon as the
// authority answers again.
//
// A sale never ends with two standing invoices. When the normal attempt may
// have reached the authority (its answer was lost), the offline invoice takes
// a new number and the attempt is kept in QUOR_NFE_SUBSTITUIDA to be settled:
// found authorized, it is cancelled once the offline invoice is authorized;
// never received, its number is left to be voided. A normal attempt that
// certainly never left keeps its number, under the new key.
//
// The rows of QUOR_NFE_SUBSTITUIDA (one per sale at most) say in SITUACAO:
//   Q  to be asked of the authority;
//   N  never received: the number is unused and goes to the voiding;
//   D  denied: the number is spent, nothing to undo;
//   P, E, U, A, R  authorized, and its cancellation pending, being sent,
//      sent without answer, registered, or refused (kept for the store).
namespace Contingency {

inline constexpr int kOfflineEmission = 9;
inline constexpr char kSupersededTable[] = "QUOR_NFE_SUBSTITUIDA";

// Whether the access key is of an offline invoice.
bool IsOffline(const QString& pKey);

// The authority as this process last found it.
struct TLink {
    bool Down = false;
    qint64 SinceMs = 0;  // when it stopped answering
    QString Reason;
};
TLink Link();
// The authority did not answer: until the transmitter finds it back, sales close offline at once, without
// making each customer wait for the time-out.
void MarkDown(const QString& pReason);
void MarkUp();

// Creates QUOR_NFE_SUBSTITUIDA when missing.
void CreateTable(TFDataModuleConexao& pConexao);

// The number the offline invoice takes when the normal attempt may have
// spent its own: the next of the numbering, with its series.
struct TNumber {
    int Number = 0;
    QString Series;
};
using TNextNumber = std::function<TNumber()>;

// Issues the closed sale's invoice offline, in one transaction: the normal
// attempt settled as above, the sale's key made again with tpEmis 9 (and a
// new number when needed), dhCont and xJust (pWhy, the authority's silence, in
// 15 to 256 characters), the document signed and kept, the authorization row
// pending under the new key. A sale already offline gets its kept document.
// Throws EQuorError, the database as it was, when the document cannot be made.
QByteArray IssueOffline(int pIdVenda, const QString& pWhy, const TConfiguracaoDanfe& pConfiguracao,
                        const TNextNumber& pNextNumber);

// What the till shows of the authority and of the invoices waiting for it.
struct TSituation {
    TLink Link;
    int Pending = 0;   // offline invoices not yet authorized
    int Rejected = 0;  // offline invoices the authority rejected after the sale: the store must act
};
TSituation Situation();

// An offline invoice that the authority rejected after the customer left
// with its DANFE: kept, never dropped, listed until the store settles it.
struct TRejected {
    int IdVenda = 0;
    QString Key;
    int CStat = 0;
    QString Reason;
    qint64 UpdatedMs = 0;
};
std::vector<TRejected> RejectedAfterIssue();

// One pass of the transmitter over the connection of the calling thread:
// when the authority answers its status service, the pending offline
// invoices go (oldest first, each claimed so that one process sends it), then
// the superseded normal attempts are settled. Nothing is sent while it is down.
struct TPass {
    bool Answered = false;  // the authority answered
    int Authorized = 0;
    int Rejected = 0;
    int Left = 0;  // still pending after the pass
};
TPass Transmit(const QString& pSettingsFile);

// The transmitter as a background thread of its own, with a connection of
// its own (made by pConnect on the thread), a pass every pIntervalMs. Once a
// day (on its first pass of the day, then until a run leaves nothing waiting
// for the authority) it also voids the numbers left unused. Stops and joins
// on destruction.
class TTransmitter {
public:
    using TConnect = std::function<std::unique_ptr<TFDataModuleConexao>()>;
    TTransmitter(TConnect pConnect, QString pSettingsFile, int pIntervalMs);
    ~TTransmitter();
    TTransmitter(const TTransmitter&) = delete;
    TTransmitter& operator=(const TTransmitter&) = delete;
    // A pass now, without waiting for the interval.
    void Wake();

private:
    void Loop();

    TConnect m_connect;
    QString m_settingsFile;
    int m_intervalMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_woken = false;
    // The day of the last voiding run that left nothing waiting.
    qint64 m_voidedOnDay = -1;
    std::thread m_thread;
};

// [Autorizador] IntervaloTransmissaoSegundos of the settings file: how often the transmitter runs (30 s).
int TransmitIntervalMs(const QString& pSettingsFile);

}  // namespace Contingency
