/*
 * Keeps the authority's judgements as a journal of compact JSON lines, one object per record
 * tagged by its "tipo", and mirrors them in memory. The constructor replays every line through
 * Apply. Each Record first writes and syncs its line through Append and then feeds the same line
 * to Apply, so memory matches what a restart would rebuild. m_byKey and m_byNumber map to
 * positions in m_documents. m_sequence is the highest sequence seen in any protocol or receipt,
 * and NextNumber draws fresh numbers above it.
 */
#include "authority/AuthorityStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include "util/QuorError.h"

namespace AuthorityStoreAux {

// The key of the number index: CNPJ c, model 65, series 1 and number 42 give "c/65/1/42".
QString NumberKey(const QString& pCnpj, int pModel, int pSeries, int pNumber) {
    return QStringLiteral("%1/%2/%3/%4").arg(pCnpj).arg(pModel).arg(pSeries).arg(pNumber);
}

// Writes the fields that DocumentFrom reads back under the same names; the protNFe bytes are
// stored as a UTF-8 string.
QJsonObject ToJson(const TAuthorityDocument& d) {
    return QJsonObject{{"tipo", "nfe"},       {"chNFe", d.Key},
                       {"CNPJ", d.Cnpj},      {"mod", d.Model},
                       {"serie", d.Series},   {"nNF", d.Number},
                       {"cStat", d.Status},   {"xMotivo", d.Reason},
                       {"nProt", d.Protocol}, {"dhRecbto", d.ReceivedAt},
                       {"nRec", d.Receipt},   {"protNFe", QString::fromUtf8(d.ProtNFe)}};
}

// A field missing from the line is read as an empty string or 0.
TAuthorityDocument DocumentFrom(const QJsonObject& o) {
    TAuthorityDocument d;
    d.Key = o.value("chNFe").toString();
    d.Cnpj = o.value("CNPJ").toString();
    d.Model = o.value("mod").toInt();
    d.Series = o.value("serie").toInt();
    d.Number = o.value("nNF").toInt();
    d.Status = o.value("cStat").toInt();
    d.Reason = o.value("xMotivo").toString();
    d.Protocol = o.value("nProt").toString();
    d.ReceivedAt = o.value("dhRecbto").toString();
    d.Receipt = o.value("nRec").toString();
    d.ProtNFe = o.value("protNFe").toString().toUtf8();
    return d;
}

QJsonObject ToJson(const TAuthorityEvent& e) {
    return QJsonObject{{"tipo", "evento"},
                       {"chNFe", e.Key},
                       {"tpEvento", e.Type},
                       {"nSeqEvento", e.Sequence},
                       {"cStat", e.Status},
                       {"nProt", e.Protocol},
                       {"dhRegEvento", e.RegisteredAt},
                       {"evento", QString::fromUtf8(e.Evento)},
                       {"retEvento", QString::fromUtf8(e.RetEvento)}};
}

TAuthorityEvent EventFrom(const QJsonObject& o) {
    TAuthorityEvent e;
    e.Key = o.value("chNFe").toString();
    e.Type = o.value("tpEvento").toInt();
    e.Sequence = o.value("nSeqEvento").toInt();
    e.Status = o.value("cStat").toInt();
    e.Protocol = o.value("nProt").toString();
    e.RegisteredAt = o.value("dhRegEvento").toString();
    e.Evento = o.value("evento").toString().toUtf8();
    e.RetEvento = o.value("retEvento").toString().toUtf8();
    return e;
}

QJsonObject ToJson(const TAuthorityVoiding& v) {
    return QJsonObject{{"tipo", "inutilizacao"},
                       {"CNPJ", v.Cnpj},
                       {"mod", v.Model},
                       {"serie", v.Series},
                       {"nNFIni", v.From},
                       {"nNFFin", v.To},
                       {"nProt", v.Protocol},
                       {"dhRecbto", v.ReceivedAt},
                       {"inutNFe", QString::fromUtf8(v.InutNFe)},
                       {"retInutNFe", QString::fromUtf8(v.RetInutNFe)}};
}

TAuthorityVoiding VoidingFrom(const QJsonObject& o) {
    TAuthorityVoiding v;
    v.Cnpj = o.value("CNPJ").toString();
    v.Model = o.value("mod").toInt();
    v.Series = o.value("serie").toInt();
    v.From = o.value("nNFIni").toInt();
    v.To = o.value("nNFFin").toInt();
    v.Protocol = o.value("nProt").toString();
    v.ReceivedAt = o.value("dhRecbto").toString();
    v.InutNFe = o.value("inutNFe").toString().toUtf8();
    v.RetInutNFe = o.value("retInutNFe").toString().toUtf8();
    return v;
}

// The sequence part of a protocol or receipt number: its last ten digits.
qint64 SequenceOf(const QString& pNumber) {
    // Only a 15-character number has a sequence part; any other, such as a rejection's empty
    // protocol, counts as 0, and so do non-digits in the last ten. A number ending in 0000000042
    // gives 42.
    return pNumber.size() == 15 ? pNumber.right(10).toLongLong() : 0;
}

}  // namespace AuthorityStoreAux

using namespace AuthorityStoreAux;

TAuthorityStore::TAuthorityStore(const QString& pJournal) : m_journal(pJournal) {
    // The journal's folder is created first, so opening a journal that does not exist yet creates
    // it.
    QDir().mkpath(QFileInfo(pJournal).absolutePath());
    if (!m_journal.open(QIODevice::ReadWrite | QIODevice::Append))
        throw EQuorError(QStringLiteral("Não foi possível abrir o registro da autoridade %1").arg(pJournal));
    // Reading starts from the first line; writes still go to the end, because of Append mode.
    m_journal.seek(0);
    // A line cut by a kill in the middle of its write is the last one and never synced: it is skipped.
    while (!m_journal.atEnd())
        Apply(m_journal.readLine().trimmed());
}

void TAuthorityStore::Apply(const QByteArray& pLine) {
    // A line that is not a JSON object, such as one cut short, gives an empty object whose tipo
    // matches no branch, so it is ignored; a line with an unknown tipo is ignored too.
    const QJsonObject o = QJsonDocument::fromJson(pLine).object();
    const QString kind = o.value("tipo").toString();
    if (kind == QLatin1String("nfe")) {
        const TAuthorityDocument d = DocumentFrom(o);
        // Every record that carries a number raises m_sequence, so after a restart NextNumber
        // continues above the highest number in the journal.
        m_sequence = std::max(m_sequence, SequenceOf(d.Protocol));
        if (const auto it = m_byKey.constFind(d.Key); it != m_byKey.constEnd()) {
            // A kept document that already spent its number is never replaced; one without a
            // protocol, such as a rejection, is overwritten in place by a newer line with the same
            // key.
            if (m_documents[*it].SpentNumber())
                return;
            m_documents[*it] = d;
        } else {
            // The index is the position the document is about to take. Positions never move,
            // because documents are only appended, and all of them are cleared together.
            m_byKey.insert(d.Key, m_documents.size());
            m_documents.push_back(d);
        }
        // Only a spent number enters the number index, so ByNumber never finds a rejection; a
        // later document that spends the same number replaces the entry.
        if (d.SpentNumber())
            m_byNumber.insert(NumberKey(d.Cnpj, d.Model, d.Series, d.Number), m_byKey.value(d.Key));
    } else if (kind == QLatin1String("lote")) {
        TAuthorityReceipt r;
        r.Number = o.value("nRec").toString();
        r.Uf = o.value("cUF").toString();
        r.ReceivedAt = o.value("dhRecbto").toString();
        for (const QJsonValue& key : o.value("chaves").toArray())
            r.Keys << key.toString();
        m_sequence = std::max(m_sequence, SequenceOf(r.Number));
        // A receipt seen again under the same number replaces the earlier one.
        m_receipts.insert(r.Number, r);
    } else if (kind == QLatin1String("evento")) {
        const TAuthorityEvent e = EventFrom(o);
        m_sequence = std::max(m_sequence, SequenceOf(e.Protocol));
        m_events.push_back(e);
    } else if (kind == QLatin1String("inutilizacao")) {
        const TAuthorityVoiding v = VoidingFrom(o);
        m_sequence = std::max(m_sequence, SequenceOf(v.Protocol));
        m_voidings.push_back(v);
    }
}

void TAuthorityStore::Append(const QByteArray& pLine) {
    // Every byte, the newline included, must be written, Qt's buffer flushed and fsync must reach
    // the disk. On any failure it throws and the caller's Apply is never reached, so memory never
    // holds what the journal lacks.
    if (m_journal.write(pLine + '\n') != pLine.size() + 1 || !m_journal.flush() || ::fsync(m_journal.handle()) != 0)
        throw EQuorError(
            QStringLiteral("Não foi possível gravar o registro da autoridade %1").arg(m_journal.fileName()));
}

const TAuthorityDocument* TAuthorityStore::ByKey(const QString& pKey) const {
    const auto it = m_byKey.constFind(pKey);
    // The pointer refers into m_documents, so a later Record that appends a document, or Reset,
    // can invalidate it.
    return it == m_byKey.constEnd() ? nullptr : &m_documents[*it];
}

const TAuthorityDocument* TAuthorityStore::ByNumber(const QString& pCnpj, int pModel, int pSeries, int pNumber) const {
    const auto it = m_byNumber.constFind(NumberKey(pCnpj, pModel, pSeries, pNumber));
    return it == m_byNumber.constEnd() ? nullptr : &m_documents[*it];
}

const TAuthorityReceipt* TAuthorityStore::Receipt(const QString& pNumber) const {
    const auto it = m_receipts.constFind(pNumber);
    return it == m_receipts.constEnd() ? nullptr : &*it;
}

void TAuthorityStore::Record(const TAuthorityDocument& pDocument) {
    // Checked before writing, so a key that already spent its number is not journaled again; Apply
    // would skip such a line anyway.
    if (const TAuthorityDocument* kept = ByKey(pDocument.Key); kept && kept->SpentNumber())
        return;
    const QByteArray line = QJsonDocument(ToJson(pDocument)).toJson(QJsonDocument::Compact);
    Append(line);
    Apply(line);
}

std::vector<TAuthorityEvent> TAuthorityStore::EventsOf(const QString& pKey) const {
    std::vector<TAuthorityEvent> events;
    // A linear scan that returns copies in journal order.
    for (const TAuthorityEvent& e : m_events)
        if (e.Key == pKey)
            events.push_back(e);
    return events;
}

void TAuthorityStore::Record(const TAuthorityEvent& pEvent) {
    const QByteArray line = QJsonDocument(ToJson(pEvent)).toJson(QJsonDocument::Compact);
    Append(line);
    Apply(line);
}

const TAuthorityVoiding* TAuthorityStore::VoidingOf(const QString& pCnpj, int pModel, int pSeries, int pNumber) const {
    // Returns the first recorded range that holds the number, even when later ranges overlap it.
    for (const TAuthorityVoiding& v : m_voidings)
        if (v.Holds(pCnpj, pModel, pSeries, pNumber))
            return &v;
    return nullptr;
}

std::optional<int> TAuthorityStore::SpentIn(const QString& pCnpj, int pModel, int pSeries, int pFrom, int pTo) const {
    std::optional<int> lowest;
    // Documents without a protocol are ignored. With spent numbers 15 and 12 in the range 10 to 20
    // the result is 12, and with none spent it is nullopt.
    for (const TAuthorityDocument& d : m_documents)
        if (d.SpentNumber() && d.Cnpj == pCnpj && d.Model == pModel && d.Series == pSeries && d.Number >= pFrom &&
            d.Number <= pTo && (!lowest || d.Number < *lowest))
            lowest = d.Number;
    return lowest;
}

void TAuthorityStore::Record(const TAuthorityVoiding& pVoiding) {
    const QByteArray line = QJsonDocument(ToJson(pVoiding)).toJson(QJsonDocument::Compact);
    Append(line);
    Apply(line);
}

void TAuthorityStore::Record(const TAuthorityReceipt& pReceipt) {
    const QByteArray line = QJsonDocument(QJsonObject{{"tipo", "lote"},
                                                      {"nRec", pReceipt.Number},
                                                      {"cUF", pReceipt.Uf},
                                                      {"dhRecbto", pReceipt.ReceivedAt},
                                                      {"chaves", QJsonArray::fromStringList(pReceipt.Keys)}})
                                .toJson(QJsonDocument::Compact);
    Append(line);
    Apply(line);
}

QString TAuthorityStore::NextNumber(const QString& pUf, char pKind, int pYear) {
    // The sequence is only kept inside the numbers it made: one spent and not
    // yet recorded is still never made twice while the process lives.
    ++m_sequence;
    // Two digits of the state code ("5" becomes "05", a longer code keeps its first two), the kind
    // digit, the last two digits of the year (5 becomes "05") and the sequence padded to ten
    // digits (42 becomes "0000000042"): 15 characters, the length SequenceOf expects.
    return pUf.rightJustified(2, QLatin1Char('0')).left(2) + QLatin1Char(pKind) +
           QString::number(pYear % 100).rightJustified(2, QLatin1Char('0')) +
           QString::number(m_sequence).rightJustified(10, QLatin1Char('0'));
}

QString TAuthorityStore::NextProtocol(const QString& pUf, int pYear) {
    // Kind digits 1, 2, 3 and 4 tell protocols, receipts, event protocols and voiding protocols
    // apart; all four draw on one sequence, so no two numbers share a sequence.
    return NextNumber(pUf, '1', pYear);
}

QString TAuthorityStore::NextReceipt(const QString& pUf, int pYear) {
    return NextNumber(pUf, '2', pYear);
}

QString TAuthorityStore::NextEventProtocol(const QString& pUf, int pYear) {
    return NextNumber(pUf, '3', pYear);
}

QString TAuthorityStore::NextVoidingProtocol(const QString& pUf, int pYear) {
    return NextNumber(pUf, '4', pYear);
}

std::vector<TAuthorityVoiding> TAuthorityStore::Voidings() const {
    // Returns copies, so callers may keep them past later records.
    return m_voidings;
}

std::vector<TAuthorityDocument> TAuthorityStore::Documents() const {
    return m_documents;
}

std::vector<TAuthorityEvent> TAuthorityStore::Events() const {
    return m_events;
}

void TAuthorityStore::Reset() {
    // The journal is truncated and synced before memory is cleared, so a failure throws with the
    // in-memory state untouched.
    if (!m_journal.resize(0) || ::fsync(m_journal.handle()) != 0)
        throw EQuorError(
            QStringLiteral("Não foi possível apagar o registro da autoridade %1").arg(m_journal.fileName()));
    m_documents.clear();
    m_byKey.clear();
    m_byNumber.clear();
    m_receipts.clear();
    m_events.clear();
    m_voidings.clear();
    // Numbers already answered stay unique after a reset too.
}
