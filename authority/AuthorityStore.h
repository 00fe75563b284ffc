#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the local authority has judged, kept across restarts: every document
// it received (authorized, denied or rejected) with the protocol it answered,
// every receipt of an asynchronous batch, every event and every voided range. The store is a journal of JSON
// lines in the data folder, appended and synced on each record, and read back
// whole at start: the authority keeps a few thousand test documents at most,
// and a journal cannot be left half-updated by a kill.
//
// Not thread-safe: its owner serializes every call (the authority decides on
// a document and records it under one lock, so that two tills racing with one
// number cannot both be authorized).

// One document as the authority answered it.
struct TAuthorityDocument {
    QString Key;  // chNFe
    QString Cnpj;
    int Model = 0;
    int Series = 0;
    int Number = 0;
    int Status = 0;      // cStat of its protNFe
    QString Reason;      // xMotivo
    QString Protocol;    // nProt; empty for a rejection
    QString ReceivedAt;  // dhRecbto
    QString Receipt;     // nRec of the batch, when it came asynchronously
    QByteArray ProtNFe;  // the protNFe element as answered

    // Whether the document spent its number: authorized or denied, both with a protocol.
    bool SpentNumber() const { return !Protocol.isEmpty(); }
};

// An event the authority registered for a document (a cancellation, 110111):
// only registered events are kept, a refused one never entered the base.
struct TAuthorityEvent {
    QString Key;           // chNFe
    int Type = 0;          // tpEvento
    int Sequence = 0;      // nSeqEvento
    int Status = 0;        // cStat of its retEvento: 135, or 155 when registered past the deadline
    QString Protocol;      // nProt of the event
    QString RegisteredAt;  // dhRegEvento
    QByteArray Evento;     // the signed evento as received
    QByteArray RetEvento;  // the retEvento as answered
};

// A range of numbers the issuer voided (inutNFe homologated, cStat 102): no
// document may take them any more.
struct TAuthorityVoiding {
    QString Cnpj;
    int Model = 0;
    int Series = 0;
    int From = 0;  // nNFIni
    int To = 0;    // nNFFin
    QString Protocol;
    QString ReceivedAt;     // dhRecbto
    QByteArray InutNFe;     // the signed inutNFe as received
    QByteArray RetInutNFe;  // the retInutNFe as answered

    bool Holds(const QString& pCnpj, int pModel, int pSeries, int pNumber) const {
        return pCnpj == Cnpj && pModel == Model && pSeries == Series && pNumber >= From && pNumber <= To;
    }
};

// An asynchronous batch: its receipt and the keys of its documents, in order.
struct TAuthorityReceipt {
    QString Number;  // nRec
    QString Uf;      // cUF of the answer
    QString ReceivedAt;
    QStringList Keys;
};

class TAuthorityStore {
public:
    // Reads the journal (made when missing). Throws EQuorError when it cannot be opened.
    explicit TAuthorityStore(const QString& pJournal);

    // The document of the key, if any was received.
    const TAuthorityDocument* ByKey(const QString& pKey) const;
    // The document that spent this number (authorized or denied), if any.
    const TAuthorityDocument* ByNumber(const QString& pCnpj, int pModel, int pSeries, int pNumber) const;
    const TAuthorityReceipt* Receipt(const QString& pNumber) const;
    // The events registered for the key, in the order registered.
    std::vector<TAuthorityEvent> EventsOf(const QString& pKey) const;
    // The voided range that holds the number, if any.
    const TAuthorityVoiding* VoidingOf(const QString& pCnpj, int pModel, int pSeries, int pNumber) const;
    // The lowest number of the range that a document spent (authorized or denied), if any.
    std::optional<int> SpentIn(const QString& pCnpj, int pModel, int pSeries, int pFrom, int pTo) const;

    // Keeps a document; one with a protocol already kept under its key stays as it was.
    void Record(const TAuthorityDocument& pDocument);
    void Record(const TAuthorityReceipt& pReceipt);
    void Record(const TAuthorityEvent& pEvent);
    void Record(const TAuthorityVoiding& pVoiding);

    // A fresh 15-digit number for a protocol (nProt) or a receipt (nRec): the
    // state's code, a kind digit, the year and a sequence that never repeats,
    // even across restarts.
    QString NextProtocol(const QString& pUf, int pYear);
    QString NextReceipt(const QString& pUf, int pYear);
    QString NextEventProtocol(const QString& pUf, int pYear);
    QString NextVoidingProtocol(const QString& pUf, int pYear);

    // Every document, in the order received.
    std::vector<TAuthorityDocument> Documents() const;
    std::vector<TAuthorityEvent> Events() const;
    std::vector<TAuthorityVoiding> Voidings() const;

    // Forgets everything, the journal too.
    void Reset();

private:
    void Apply(const QByteArray& pLine);
    void Append(const QByteArray& pLine);
    QString NextNumber(const QString& pUf, char pKind, int pYear);

    QFile m_journal;
    std::vector<TAuthorityDocument> m_documents;
    QHash<QString, size_t> m_byKey;
    QHash<QString, size_t> m_byNumber;
    QHash<QString, TAuthorityReceipt> m_receipts;
    std::vector<TAuthorityEvent> m_events;
    std::vector<TAuthorityVoiding> m_voidings;
    qint64 m_sequence = 0;
};
