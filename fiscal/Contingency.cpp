/*
 * Runs the NFC-e contingency. A process-wide link state records whether the authority is down,
 * since when and why. IssueOffline turns a sale into an offline invoice under a new key, and
 * records the superseded attempt in its own table when the normal one may already have reached the
 * authority. Transmit first asks the status service; only after a 107 does it send the pending
 * offline invoices, then settle and cancel the superseded attempts. TTransmitter calls Transmit on
 * its own thread, at an interval or when woken, and voids the numbering gaps once a day while the
 * link is up.
 */
#include "fiscal/Contingency.h"

#include <QDateTime>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "fiscal/AccessKey.h"
#include "fiscal/AuthorityLink.h"
#include "fiscal/Authorization.h"
#include "fiscal/Cancellation.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/NfeXml.h"
#include "fiscal/Soap.h"
#include "fiscal/Voiding.h"
#include "model/NfeCabecalhoVO.h"
#include "persistence/DBXReader.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/FilterBuilder.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "util/QuorError.h"

namespace Contingency {

namespace {

using AuthorityLink::NowMs;

// Function-local statics, shared by every thread of the process; LinkState is read and written
// only while LinkMutex is held, by Link, MarkDown and MarkUp.
std::mutex& LinkMutex() {
    static std::mutex mutex;
    return mutex;
}
TLink& LinkState() {
    static TLink link;
    return link;
}

QString Table() {
    return QString::fromLatin1(kSupersededTable);
}

// The superseded attempt's row, shaped as the authority link's rows, for the cancellation of its document.
AuthorityLink::TRow SupersededRow(int pIdVenda) {
    return {Table(), {QStringLiteral("ID_NFE_CABECALHO")}, {pIdVenda}, {QStringLiteral("REGISTRADO")}};
}

using AuthorityLink::Rows;

// xJust: why the till stopped waiting, in the authority's Latin-1 text, 15 to 256 characters.
QString Justification(const QString& pWhy) {
    // Each character beyond Latin-1, or a control character, becomes a blank, and runs of blanks
    // collapse to one. The fixed prefix is longer than 15 characters, so even an empty reason
    // meets the minimum.
    QString why;
    for (const QChar c : pWhy.simplified())
        why += c.unicode() > 0xFF || c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    const QString text = QStringLiteral("Sem resposta do autorizador da NFC-e: %1").arg(why.simplified());
    return text.left(256).trimmed();
}

// The instant is converted to the issuer state's local time and rebuilt from its date and time
// alone, so the stored value is the wall clock of that state with no offset.
TDateTime WallClock(const QDateTime& pInstant, int pUf) {
    const QDateTime local = IssuerClock::InState(pInstant, pUf);
    return DateTimeFromQDateTime(QDateTime(local.date(), local.time()));
}

std::unique_ptr<TNfeCabecalhoVO> Sale(int pIdVenda) {
    std::unique_ptr<TNfeCabecalhoVO> venda =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(Filter::Build::c(&TNfeCabecalhoVO::Id) == pIdVenda, false);
    if (!venda)
        throw EQuorError(QStringLiteral("A venda %1 não foi encontrada.").arg(pIdVenda));
    return venda;
}

// What the consultation of a key answered.
struct TConsulted {
    bool Answered = false;
    int CStat = 0;
    QString Protocol;
    QString Received;
    QString Why;
};

// The call goes to the authority of the state in the key, with the sale's own certificate. A
// refusal or an undelivered reply gives Answered false with the refusal or the failure text in
// Why; a message that cannot be parsed also gives Answered false.
TConsulted Consult(int pIdVenda, const QString& pKey, int pEnvironment, const QString& pSettingsFile) {
    const AuthorityLink::TLink link(AccessKey::Parse(pKey).Uf, pEnvironment, pSettingsFile,
                                    NfeXml::CertificadoDaVenda(pIdVenda));
    QString refusal;
    const AuthorityClient::TReply reply =
        link.Call(QStringLiteral("NFeConsultaProtocolo4"), AuthorityLink::Consultation(pEnvironment, pKey),
                  "consSitNFe_v4.00.xsd", refusal);
    TConsulted consulted;
    if (!refusal.isEmpty() || reply.Delivery != AuthorityClient::TDelivery::Answered) {
        consulted.Why = refusal.isEmpty() ? reply.Failure : refusal;
        return consulted;
    }
    try {
        const QByteArray answer = Soap::Message(reply.Body, "retConsSitNFe");
        const QByteArray prot = NfeXml::Elemento(answer, "protNFe");
        consulted.Answered = true;
        consulted.CStat = NfeXml::TextoDoElemento(answer, "cStat").toInt();
        // Only a protocol of this very key speaks for it.
        if (!prot.isEmpty() && NfeXml::TextoDoElemento(prot, "chNFe") == pKey) {
            consulted.Protocol = NfeXml::TextoDoElemento(prot, "nProt");
            consulted.Received = NfeXml::TextoDoElemento(prot, "dhRecbto");
        }
    } catch (const EQuorError& e) {
        consulted.Answered = false;
        consulted.Why = e.Message();
    }
    return consulted;
}

// The tpAmb of the sale's stored XML, or 0 when no XML is kept; callers accept only 1 or 2.
int EnvironmentOf(int pIdVenda) {
    const std::optional<QByteArray> kept = NfeXml::Guardada(pIdVenda);
    return kept ? NfeXml::TextoDoElemento(*kept, "tpAmb").toInt() : 0;
}

// The superseded attempt of a sale asked of the authority: what became of it decides its row's state.
void SettleSuperseded(int pIdVenda, const QString& pKey, const QString& pSettingsFile, int pEnvironment) {
    // No answer leaves the row in 'Q', so the next pass asks again.
    const TConsulted consulted = Consult(pIdVenda, pKey, pEnvironment, pSettingsFile);
    if (!consulted.Answered)
        return;
    // The update only touches a row still in 'Q', so a row settled meanwhile is never overwritten;
    // the reason is cut to fit XMOTIVO's 255 characters.
    const auto set = [&](const char* pLetter, const QString& pReason) {
        TQuorORM::ComandoSQLOuErro(
            QStringLiteral("UPDATE %1 SET SITUACAO = ?, CSTAT = ?, XMOTIVO = ?, PROTOCOLO_AUTORIZACAO = ?, RECEBIDA = "
                           "?, ATUALIZADA = ? WHERE ID_NFE_CABECALHO = ? AND SITUACAO = 'Q'")
                .arg(Table()),
            {QString::fromLatin1(pLetter), consulted.CStat, pReason.left(255), consulted.Protocol, consulted.Received,
             NowMs(), pIdVenda});
    };
    // 100 or 150 with a protocol marks the row 'P', to be cancelled; 110, 301 or 302 with a
    // protocol marks it 'D'; 217 marks it 'N', so the number goes to voiding. Any other answer
    // leaves it in 'Q'.
    if ((consulted.CStat == 100 || consulted.CStat == 150) && !consulted.Protocol.isEmpty())
        set("P", QStringLiteral("autorizada antes da contingência: a cancelar"));
    else if ((consulted.CStat == 110 || consulted.CStat == 301 || consulted.CStat == 302) &&
             !consulted.Protocol.isEmpty())
        set("D", QStringLiteral("denegada: o número foi usado"));
    else if (consulted.CStat == 217)
        set("N", QStringLiteral("não recebida pelo autorizador: o número vai para a inutilização"));
}

// The superseded attempt found authorized is cancelled once the sale's offline invoice stands in its place.
void CancelSuperseded(int pIdVenda, const QStringList& pRow, const QString& pSettingsFile) {
    // Until the offline invoice is authorized, the superseded attempt is left as it is and retried
    // on a later pass.
    const std::optional<Authorization::TRecord> offline = Authorization::Read(pIdVenda);
    if (!offline || offline->State != Authorization::TState::Authorized)
        return;
    Cancellation::TDocument document;
    document.IdVenda = pIdVenda;
    // pRow must hold the columns in the order both queries in Transmit select them: sale id, key,
    // number, state, authorization protocol, receipt time.
    document.Numero = pRow.value(2);
    document.Key = pRow.value(1);
    document.Protocol = pRow.value(4);
    document.AuthorizedAt = QDateTime::fromString(pRow.value(5), Qt::ISODate);
    document.Environment = EnvironmentOf(pIdVenda);
    document.Row = SupersededRow(pIdVenda);
    Cancellation::CancelDocument(
        document, QStringLiteral("NFC-e substituida pela emitida em contingencia %1").arg(offline->Key), pSettingsFile);
}

}  // namespace

// A 44-character key whose character at index 34, the emission type in the access key layout, is
// the offline digit; this only works while kOfflineEmission is a single digit.
bool IsOffline(const QString& pKey) {
    return pKey.size() == 44 && pKey.at(34) == QLatin1Char('0' + kOfflineEmission);
}

// A copy taken under the lock, so the caller sees Down, SinceMs and Reason from the same moment.
TLink Link() {
    const std::lock_guard lock(LinkMutex());
    return LinkState();
}

// SinceMs is set only on the change from up to down; later calls replace only the reason, so
// SinceMs keeps the start of the outage.
void MarkDown(const QString& pReason) {
    const std::lock_guard lock(LinkMutex());
    TLink& link = LinkState();
    if (!link.Down) {
        link.Down = true;
        link.SinceMs = NowMs();
    }
    link.Reason = pReason;
}

// Back to a default TLink, which is no longer down.
void MarkUp() {
    const std::lock_guard lock(LinkMutex());
    LinkState() = TLink{};
}

// One row per sale, because the sale id is the primary key; the XML column takes the dialect's
// binary type.
void CreateTable(TFDataModuleConexao& pConexao) {
    pConexao.CriarTabelaSeFaltar(
        Table(),
        QStringLiteral("ID_NFE_CABECALHO INTEGER NOT NULL PRIMARY KEY, CHAVE_ACESSO VARCHAR(44) NOT NULL, "
                       "SERIE VARCHAR(3) NOT NULL, NUMERO INTEGER NOT NULL, SITUACAO CHAR(1) NOT NULL, "
                       "CSTAT INTEGER NOT NULL, XMOTIVO VARCHAR(255), PROTOCOLO VARCHAR(20), "
                       "PROTOCOLO_AUTORIZACAO VARCHAR(20), RECEBIDA VARCHAR(30), REGISTRADO VARCHAR(30), XML %1, "
                       "ATUALIZADA BIGINT NOT NULL")
            .arg(QLatin1String(pConexao.Dialeto().BinaryType)));
}

// A key that is already offline only has its XML regenerated; nothing is renumbered, so a second
// call for the same sale keeps the invoice it already has.
QByteArray IssueOffline(int pIdVenda, const QString& pWhy, const TConfiguracaoDanfe& pConfiguracao,
                        const TNextNumber& pNextNumber) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    NfeXml::CriarTabelaGuardadas(conexao);
    std::unique_ptr<TNfeCabecalhoVO> venda = Sale(pIdVenda);
    const QString key = venda->ChaveAcesso.trimmed() + venda->DigitoChaveAcesso.trimmed();
    if (IsOffline(key))
        return NfeXml::Gerar(pIdVenda, pConfiguracao);
    // An authorized or denied record for this very key means the authority has answered, so the
    // sale may not go to contingency.
    const std::optional<Authorization::TRecord> record = Authorization::Read(pIdVenda);
    if (record && record->Key == key &&
        (record->State == Authorization::TState::Authorized || record->State == Authorization::TState::Denied))
        throw EQuorError(QStringLiteral("A NFC-e nº %1 já tem a resposta do autorizador e não vai para a contingência.")
                             .arg(venda->Numero));
    // The normal attempt may be in the authority's base: the offline invoice must not take its number.
    const bool mayHaveReached =
        record && record->Key == key &&
        (record->State == Authorization::TState::Sent || record->State == Authorization::TState::Sending);
    // Without mayHaveReached, the offline invoice reuses the sale's number and series and changes
    // only the key.
    TAccessKeyFields fields = AccessKey::Parse(key);
    TNumber number{fields.Number, venda->Serie};
    // Taken before the transaction: the numbering has a transaction of its own. A failure below leaves this
    // number unused, and the voiding finds it.
    if (mayHaveReached)
        number = pNextNumber();

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Example: with the link down since 10:00 and now 10:05, dhCont is 10:00. With the link up, or
    // a SinceMs later than now, it is now.
    const TLink link = Link();
    // dhCont is when the till stopped waiting, never after the invoice it justifies.
    const QDateTime entered =
        link.Down && link.SinceMs > 0 ? std::min(now, QDateTime::fromMSecsSinceEpoch(link.SinceMs, Qt::UTC)) : now;
    TTransacao transacao(conexao);
    // The superseded attempt keeps the old key, series and number in state 'Q' with CSTAT 0,
    // waiting for the consultation in Transmit.
    if (mayHaveReached)
        TQuorORM::ComandoSQLOuErro(QStringLiteral("INSERT INTO %1 (ID_NFE_CABECALHO, CHAVE_ACESSO, SERIE, NUMERO, "
                                                  "SITUACAO, CSTAT, XMOTIVO, ATUALIZADA) VALUES (?, ?, ?, ?, 'Q', 0, "
                                                  "?, ?)")
                                       .arg(Table()),
                                   {pIdVenda, key, venda->Serie, fields.Number,
                                    QStringLiteral("resposta perdida; substituída pela NFC-e em contingência"),
                                    NowMs()});
    // The new key takes the new number and series, the offline emission type, a random numeric
    // code and the date in the issuer's state.
    fields.Number = number.Number;
    fields.Series = number.Series.toInt();
    fields.EmissionType = kOfflineEmission;
    fields.NumericCode = AccessKey::RandomNumericCode(number.Number);
    // The offline invoice is issued now, and its key carries the month it is issued in.
    fields.Emission = IssuerClock::InState(now, fields.Uf).date();
    if (mayHaveReached) {
        // Padded to nine digits: number 123 becomes "000000123".
        venda->Numero = QString::number(number.Number).rightJustified(9, QLatin1Char('0'));
        venda->Serie = number.Series;
    }
    venda->CodigoNumerico = fields.NumericCode;
    venda->ChaveAcesso = AccessKey::Build43(fields);
    // The check digit is computed over the 43 characters just built.
    venda->DigitoChaveAcesso = QString::number(AccessKey::CheckDigit(venda->ChaveAcesso));
    venda->TipoEmissao = kOfflineEmission;
    venda->DataHoraEmissao = WallClock(now, fields.Uf);
    venda->DataEntradaContingencia = WallClock(entered, fields.Uf);
    venda->JustificativaContingencia = Justification(pWhy);
    TQuorORM::Alterar(*venda);
    // The stored XML of the old key is dropped, so Gerar builds the document anew from the changed
    // sale.
    NfeXml::DescartarGuardada(pIdVenda);
    const QString offlineKey = venda->ChaveAcesso + venda->DigitoChaveAcesso;
    const QByteArray document = NfeXml::Gerar(pIdVenda, pConfiguracao);
    // The authorization record starts over under the offline key, with the reason kept beside it.
    Authorization::Restart(pIdVenda, offlineKey, QStringLiteral("emitida em contingência: %1").arg(pWhy));
    transacao.Commit();
    return document;
}

// Counts only offline keys in QUOR_NFE_AUTORIZACAO that are neither authorized ('A') nor denied
// ('D'). 'R' counts as rejected and any other state as pending; keys of normal emission are
// skipped.
TSituation Situation() {
    TSituation situation;
    situation.Link = Link();
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    NfeXml::CriarTabelaGuardadas(conexao);
    for (const QStringList& row :
         Rows(QStringLiteral("SELECT CHAVE_ACESSO, SITUACAO FROM QUOR_NFE_AUTORIZACAO WHERE SITUACAO <> 'A' AND "
                             "SITUACAO <> 'D'"),
              {}, 2)) {
        if (!IsOffline(row.value(0)))
            continue;
        if (row.value(1) == QLatin1String("R"))
            ++situation.Rejected;
        else
            ++situation.Pending;
    }
    return situation;
}

// Only offline keys, in the order of the sale id.
std::vector<TRejected> RejectedAfterIssue() {
    NfeXml::CriarTabelaGuardadas(TFDataModuleConexao::Exigir());
    std::vector<TRejected> rejected;
    for (const QStringList& row :
         Rows(QStringLiteral("SELECT ID_NFE_CABECALHO, CHAVE_ACESSO, CSTAT, XMOTIVO, ATUALIZADA FROM "
                             "QUOR_NFE_AUTORIZACAO WHERE SITUACAO = 'R' ORDER BY ID_NFE_CABECALHO"),
              {}, 5)) {
        if (IsOffline(row.value(1)))
            rejected.push_back(
                {row.value(0).toInt(), row.value(1), row.value(2).toInt(), row.value(3), row.value(4).toLongLong()});
    }
    return rejected;
}

TPass Transmit(const QString& pSettingsFile) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    NfeXml::CriarTabelaGuardadas(conexao);
    TPass pass;
    // Oldest first; a sending under way in another process is left to it.
    const qint64 busySince = NowMs() - 1000LL * (AuthorityServices::ReadSettings(pSettingsFile).TimeoutSeconds + 5);
    std::vector<std::pair<int, QString>> pending;
    for (const QStringList& row : Rows(QStringLiteral("SELECT ID_NFE_CABECALHO, CHAVE_ACESSO, SITUACAO, ATUALIZADA "
                                                      "FROM QUOR_NFE_AUTORIZACAO WHERE SITUACAO IN ('P', 'E', 'U') "
                                                      "ORDER BY ID_NFE_CABECALHO"),
                                       {}, 4))
        if (IsOffline(row.value(1)) && !(row.value(2) == QLatin1String("E") && row.value(3).toLongLong() > busySince))
            pending.emplace_back(row.value(0).toInt(), row.value(1));
    // Superseded attempts still to be settled ('Q') or cancelled ('P', 'E', 'U'), in the column
    // order CancelSuperseded reads.
    const std::vector<QStringList> superseded =
        Rows(QStringLiteral("SELECT ID_NFE_CABECALHO, CHAVE_ACESSO, NUMERO, SITUACAO, PROTOCOLO_AUTORIZACAO, "
                            "RECEBIDA FROM %1 WHERE SITUACAO IN ('Q', 'P', 'E', 'U') ORDER BY ID_NFE_CABECALHO")
                 .arg(Table()),
             {}, 6);
    // Left starts at the number of pending invoices and drops by one for each invoice this pass
    // settles.
    pass.Left = int(pending.size());
    // Nothing to send and the link up means no network call; while the link is down, the probe
    // still runs so the link can come back up.
    if (pending.empty() && superseded.empty() && !Link().Down)
        return pass;

    // The status service first: a pass against an authority that is down would make every document wait
    // for its time-out. Asked with the certificate and state of a sale that has an invoice.
    const int probe = !pending.empty()      ? pending.front().first
                      : !superseded.empty() ? superseded.front().value(0).toInt()
                                            : TQuorORM::SelectMaxOuErro(QStringLiteral("QUOR_NFE_AUTORIZACAO"), {});
    if (probe <= 0)
        return pass;
    const std::optional<Authorization::TRecord> probed = Authorization::Read(probe);
    const int environment = EnvironmentOf(probe);
    // Without a record holding a valid key, or without an environment of 1 or 2, the pass returns
    // unanswered and the link state is left as it was.
    if (!probed || !AccessKey::IsValid(probed->Key) || (environment != 1 && environment != 2))
        return pass;
    const Authorization::TServiceStatus status = Authorization::ServiceStatus(
        AccessKey::Parse(probed->Key).Uf, environment, NfeXml::CertificadoDaVenda(probe), pSettingsFile);
    // Any answer but 107 marks the link down with "cStat reason", and no answer marks it down with
    // the failure text; nothing is sent on this pass.
    if (!status.Answered || status.CStat != 107) {
        MarkDown(status.Answered ? QStringLiteral("%1 %2").arg(status.CStat).arg(status.Reason) : status.Reason);
        return pass;
    }
    MarkUp();
    pass.Answered = true;

    for (const auto& [idVenda, key] : pending) {
        Authorization::TOutcome outcome;
        try {
            outcome = Authorization::Authorize(idVenda, pSettingsFile);
        } catch (const EQuorError&) {
            // Another process holds it, or a fault of this one's: the next pass tries again.
            continue;
        }
        // Denied also counts in Authorized: the authority has settled the number either way.
        switch (outcome.Record.State) {
        case Authorization::TState::Authorized:
            // A cancellation asked while it was pending goes now, in the same queue.
            try {
                Cancellation::SendQueued(idVenda, pSettingsFile);
            } catch (const EQuorError&) {
                // Kept queued, or settled by a later request.
            }
            [[fallthrough]];
        case Authorization::TState::Denied:
            ++pass.Authorized;
            --pass.Left;
            break;
        case Authorization::TState::Rejected:
            ++pass.Rejected;
            --pass.Left;
            break;
        // Any other state means the authority went away mid-pass: the link is marked down and the
        // superseded attempts wait for the next pass.
        default:
            // Gone again: what is left waits for the authority.
            MarkDown(outcome.Record.Reason);
            pass.Answered = false;
            return pass;
        }
    }

    // A row in 'Q' is consulted first and read again, and is cancelled only if it became 'P'; rows
    // already in 'P', 'E' or 'U' go straight to cancellation.
    for (const QStringList& row : superseded) {
        const int idVenda = row.value(0).toInt();
        try {
            if (row.value(3) == QLatin1String("Q")) {
                SettleSuperseded(idVenda, row.value(1), pSettingsFile, EnvironmentOf(idVenda));
                const std::vector<QStringList> now =
                    Rows(QStringLiteral("SELECT ID_NFE_CABECALHO, CHAVE_ACESSO, NUMERO, SITUACAO, "
                                        "PROTOCOLO_AUTORIZACAO, RECEBIDA FROM %1 WHERE ID_NFE_CABECALHO = ?")
                             .arg(Table()),
                         {idVenda}, 6);
                if (!now.empty() && now.front().value(3) == QLatin1String("P"))
                    CancelSuperseded(idVenda, now.front(), pSettingsFile);
            } else {
                CancelSuperseded(idVenda, row, pSettingsFile);
            }
        } catch (const EQuorError&) {
            // Kept as it is, for the next pass.
        }
    }
    return pass;
}

// Example: 2.5 gives 2500 ms, and 0.05 gives 100 ms, the floor. A missing, non-numeric or
// non-positive value gives 30000 ms.
int TransmitIntervalMs(const QString& pSettingsFile) {
    const QSettings settings(pSettingsFile, QSettings::IniFormat);
    bool ok = false;
    const double seconds = settings.value(QStringLiteral("Autorizador/IntervaloTransmissaoSegundos")).toDouble(&ok);
    return ok && seconds > 0 ? std::max(100, int(seconds * 1000)) : 30000;
}

// Loop starts as soon as m_thread is constructed, so any member declared after m_thread in the
// class would not yet be initialized when Loop reads it.
TTransmitter::TTransmitter(TConnect pConnect, QString pSettingsFile, int pIntervalMs)
    : m_connect(std::move(pConnect)), m_settingsFile(std::move(pSettingsFile)), m_intervalMs(pIntervalMs),
      m_thread([this] { Loop(); }) {}

// The join waits for the pass under way to end, which may include calls to the authority that last
// until their time-out.
TTransmitter::~TTransmitter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// m_woken is set under the mutex, so a wake that comes while a pass runs is still seen by the next
// wait's predicate.
void TTransmitter::Wake() {
    {
        const std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_all();
}

void TTransmitter::Loop() {
    // The connection belongs to this thread; it is made by m_connect on the first pass, or when
    // the last one was lost or reset after a failure, and set as the thread's current one.
    std::unique_ptr<TFDataModuleConexao> connection;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Waits for the interval, or until a stop or a wake. The stop is checked before any
            // work, and clearing m_woken makes several wakes count as one pass.
            m_wake.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return m_stop || m_woken; });
            if (m_stop)
                break;
            m_woken = false;
        }
        try {
            if (!connection || !connection->Conectado())
                connection = m_connect();
            TFDataModuleConexao::SetAtual(connection.get());
            Transmit(m_settingsFile);
            // Voiding runs at most once per UTC day. The day is recorded only when no outcome is
            // Pending or Sent, so unfinished voiding is tried again on the next pass.
            const qint64 today = QDateTime::currentDateTimeUtc().date().toJulianDay();
            // Not while the authority is down: the ranges would only wait for it, each pass.
            if (today != m_voidedOnDay && !Link().Down) {
                const std::vector<Voiding::TOutcome> voided = Voiding::VoidGaps(m_settingsFile);
                if (std::none_of(voided.begin(), voided.end(), [](const Voiding::TOutcome& o) {
                        return o.State == Voiding::TState::Pending || o.State == Voiding::TState::Sent;
                    }))
                    m_voidedOnDay = today;
            }
        } catch (const std::exception&) {
            // The database or the certificate failed this pass: the connection is made again for the next.
            connection.reset();
        }
    }
    // The thread's current connection is cleared before the connection itself is destroyed, but
    // only if it is still this one.
    if (connection && TFDataModuleConexao::Atual() == connection.get())
        TFDataModuleConexao::SetAtual(nullptr);
}

}  // namespace Contingency
