#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <mutex>

#include "authority/AuthorityStore.h"

// The NF-e 4.00 web services of the local test authority, without the
// transport: a SOAP 1.2 request to one of the services in, the SOAP answer
// out. Authorization (NFeAutorizacao4, synchronous or by receipt), the
// receipt's result (NFeRetAutorizacao4), a document's situation
// (NFeConsultaProtocolo4) with its events, the service's status
// (NFeStatusServico4), and the cancellation of an authorized document
// (NFeRecepcaoEvento4, event 110111), and the voiding of unused numbers
// (NFeInutilizacao4).
// Safe to call from several threads at once.
class TAuthority {
public:
    struct TAnswer {
        int HttpStatus = 200;
        QByteArray Body;
        // The answer is to be lost: the connection closes without it.
        bool Drop = false;
    };

    // pDataDir holds the journal of what it judged; pEnvironment is the tpAmb it serves;
    // pCancelDeadlineMinutes is how long after its authorization a document may be cancelled.
    TAuthority(const QString& pDataDir, int pEnvironment, int pCancelDeadlineMinutes = kCancelDeadlineMinutes);

    // The states' usual deadline for cancelling an NFC-e.
    static constexpr int kCancelDeadlineMinutes = 30;

    // The answer to a request for the service of the path ("/NFeAutorizacao4", ...).
    TAnswer Handle(const QString& pPath, const QByteArray& pEnvelope);

    // Switches, for tests and demonstrations.
    // Every batch answered by receipt (103), whatever its indSinc.
    void SetAsync(bool pAsync);
    // The next document that passes every check gets this code instead of
    // 100: a denial (110, 301, 302) with a protocol that spends its number, or
    // a rejection.
    void RejectNext(int pCode);
    // The next authorization, event or voiding is recorded but its answer never sent.
    void LoseNextAnswer();
    // The cancellation deadline, in minutes, from now on.
    void SetCancelDeadline(int pMinutes);
    // Past the deadline, a cancellation is registered late (155) instead of refused (501).
    void AcceptLateCancellation(bool pAccept);
    // Forgets every document, receipt and event, and puts the switches back as they were at the start.
    void Reset();
    // The switches as JSON, and the documents it knows (key, number, series, cStat, nProt) with their events.
    QByteArray SwitchesJson() const;
    QByteArray StateJson() const;

    static constexpr char kVersion[] = "QuorAutoridade-1.0";

private:
    QByteArray Authorize(const QByteArray& pMessage, bool& pDrop);
    QByteArray ReceiptResult(const QByteArray& pMessage);
    QByteArray Situation(const QByteArray& pMessage);
    QByteArray Status(const QByteArray& pMessage);
    // A range of numbers voided (102, recorded) or refused; its retInutNFe.
    QByteArray Void(const QByteArray& pMessage, bool& pDrop);
    QByteArray Event(const QByteArray& pMessage, bool& pDrop);
    // One evento of an envEvento judged, and registered when it passes; its retEvento.
    QByteArray JudgeEvent(const QByteArray& pEnvelope, const QByteArray& pEvento, const QDateTime& pNow);
    // One NFe of a batch judged and recorded; its protNFe.
    TAuthorityDocument Judge(const QByteArray& pBatch, const QByteArray& pNfe, const QDateTime& pNow,
                             const QString& pReceipt);

    const int m_environment;
    mutable std::mutex m_mutex;
    TAuthorityStore m_store;
    bool m_async = false;
    int m_rejectNext = 0;
    bool m_loseNext = false;
    const int m_startCancelDeadline;
    int m_cancelDeadline;
    bool m_acceptLate = false;
};
