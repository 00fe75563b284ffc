/*
 * Finds invoice numbers that were given out but carry no document, and voids them with the
 * authority in ranges, keeping each range's progress as a row of its table. Numbering lists each
 * series with its highest number, and UseOf reads that series' sales. GapsOf strikes out the
 * numbers held by sales, by superseded attempts and by ranges already in the table. TVoider claims
 * a row, signs and sends its inutNFe, and writes what came back. VoidGaps first retries rows a
 * previous run left in P, stale E or U, then sends new gaps, while FindGaps only reports them.
 */
#include "fiscal/Voiding.h"

#include <QSettings>
#include <algorithm>
#include <map>

#include "fiscal/AccessKey.h"
#include "fiscal/AuthorityLink.h"
#include "fiscal/Contingency.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/NfeXml.h"
#include "fiscal/Soap.h"
#include "fiscal/StatusNota.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeNumeroVO.h"
#include "persistence/DBXReader.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Dialect.h"
#include "persistence/FilterBuilder.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "util/DataHora.h"
#include "util/QuorError.h"

namespace Voiding {

namespace {

using AuthorityLink::kNfeNamespace;
using AuthorityLink::NowMs;
using AuthorityLink::Rows;
using AuthorityLink::Tag;
using Filter::Build::PropertyOf;

QString Table() {
    return QString::fromLatin1(kTable);
}

// These are the letters stored in SITUACAO, one per state, matching the list in the header.
constexpr AuthorityLink::TStateLetter<TState> kLetters[] = {
    {TState::Pending, 'P'}, {TState::Sending, 'E'}, {TState::Sent, 'U'}, {TState::Voided, 'A'}, {TState::Refused, 'R'}};

QChar Letter(TState pState) {
    return AuthorityLink::LetterOf(kLetters, pState);
}

// An empty SITUACAO is read as 'P'.
TState StateOf(const QString& pLetter) {
    return AuthorityLink::StateOf(kLetters, pLetter.isEmpty() ? QLatin1Char('P') : pLetter.at(0), TState::Pending);
}

// A range's row is identified by its series and both ends. RECEBIDA is the one extra column,
// filled from the last value Leave writes (dhRecbto).
AuthorityLink::TRow RowOf(const TRange& pRange) {
    return {Table(),
            {QStringLiteral("SERIE"), QStringLiteral("NUMERO_INICIAL"), QStringLiteral("NUMERO_FINAL")},
            {pRange.Series, pRange.From, pRange.To},
            {QStringLiteral("RECEBIDA")}};
}

const QString kJustification =
    QStringLiteral("Numeração não utilizada: venda interrompida ou desistida antes da emissão da NFC-e");

// A missing, non-numeric or negative setting falls back to 10 minutes. A setting of 0 is accepted.
int QuietMinutes(const QString& pSettingsFile) {
    const QSettings settings(pSettingsFile, QSettings::IniFormat);
    bool ok = false;
    const int minutes = settings.value(QStringLiteral("Autorizador/InutilizacaoCarenciaMinutos")).toInt(&ok);
    return ok && minutes >= 0 ? minutes : 10;
}

// A sale of the series whose invoice the authority authorized: its key names
// the issuer and its state, its kept document the environment, and its company
// the certificate that signs the voiding.
struct TIssuer {
    int IdVenda = 0;
    QString Key;
    int Environment = 0;
};

// What the sales of a series hold.
struct TSeriesUse {
    int Lowest = 0;   // the lowest number of a sale of the series
    int Settled = 0;  // the highest number of a sale issued before the quiet period
    std::vector<int> Held;
    TIssuer Issuer;
};

// Reads every sale of the series in one query. Numbers that are zero, negative or not numeric
// (toInt gives 0) are skipped. The quiet boundary is worked out once, from the first sale with a
// valid key, because that key's state fixes whose wall clock the times are in.
TSeriesUse UseOf(const QString& pSeries, int pQuietMinutes) {
    const QString numero = PropertyOf(&TNfeCabecalhoVO::Numero).ColumnName();
    TQuorORM::TComando comando;
    comando.Sql =
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = ?")
            .arg(numero, PropertyOf(&TNfeCabecalhoVO::StatusNota).ColumnName(),
                 PropertyOf(&TNfeCabecalhoVO::DataHoraEmissao).ColumnName(),
                 PropertyOf(&TNfeCabecalhoVO::Id).ColumnName(), PropertyOf(&TNfeCabecalhoVO::ChaveAcesso).ColumnName(),
                 PropertyOf(&TNfeCabecalhoVO::DigitoChaveAcesso).ColumnName(),
                 TNfeCabecalhoVO::StaticClassInfo().TableName(), PropertyOf(&TNfeCabecalhoVO::Serie).ColumnName());
    comando.Valores = {pSeries};
    const std::unique_ptr<TDBXReader> leitor = TQuorORM::ConsultarComando(comando);
    TSeriesUse use;
    double quietSince = 0;
    while (leitor->Next()) {
        const int number = leitor->AsString(0).trimmed().toInt();
        const int status = static_cast<int>(leitor->AsInt64(1));
        if (number <= 0)
            continue;
        const QString key = leitor->AsString(4).trimmed() + leitor->AsString(5).trimmed();
        if (quietSince == 0 && AccessKey::IsValid(key)) {
            // The sales' times are the issuer's wall clock, as the till wrote them.
            const QDateTime wall = IssuerClock::InState(QDateTime::currentDateTimeUtc().addSecs(-60LL * pQuietMinutes),
                                                        AccessKey::Parse(key).Uf);
            // Rebuilding the value as UTC with the same date and time keeps the state's wall-clock
            // digits, so it compares like for like with the stored times.
            quietSince = DateTimeFromQDateTime(QDateTime(wall.date(), wall.time(), Qt::UTC));
        }
        // Lowest counts cancelled sales too, since their numbers were given out.
        use.Lowest = use.Lowest == 0 ? number : std::min(use.Lowest, number);
        // Settled counts sales of any status. Example: with a quiet period of 10 minutes and the
        // current time 10:30, sale 5 issued at 10:00 and sale 7 at 10:28 give Settled 5, so 6 and
        // 7 wait for a later run.
        if (leitor->AsDateTime(2) <= quietSince)
            use.Settled = std::max(use.Settled, number);
        // A sale given up before it closed never carried an invoice: its number is free.
        if (status != StatusNota::Cancelada)
            use.Held.push_back(number);
        const int id = static_cast<int>(leitor->AsInt64(3));
        // The issuer is the highest-Id sale that was authorized, including one cancelled
        // afterwards, and that has a valid key. VoidGaps fills its environment from the kept
        // document.
        if ((status == StatusNota::Autorizada || status == StatusNota::CanceladaAposAutorizacao) &&
            AccessKey::IsValid(key) && id > use.Issuer.IdVenda) {
            use.Issuer.IdVenda = id;
            use.Issuer.Key = key;
        }
    }
    return use;
}

// The series the numbering gives out, each with the highest number given.
std::map<QString, int> Numbering() {
    std::map<QString, int> series;
    for (const QStringList& row :
         Rows(QStringLiteral("SELECT %1, %2 FROM %3")
                  .arg(PropertyOf(&TNfeNumeroVO::Serie).ColumnName(), PropertyOf(&TNfeNumeroVO::Numero).ColumnName(),
                       TNfeNumeroVO::StaticClassInfo().TableName()),
              {}, 2))
        series[row.value(0)] = std::max(series[row.value(0)], row.value(1).toInt());
    return series;
}

// Gaps of one series.
std::vector<TRange> GapsOf(const QString& pSeries, int pTop, const TSeriesUse& pUse) {
    // A normal attempt an offline invoice replaced holds its number unless the authority never received it;
    // either way its number was given out, and may be the lowest of the series.
    const std::vector<QStringList> superseded = Rows(QStringLiteral("SELECT NUMERO, SITUACAO FROM %1 WHERE SERIE = ?")
                                                         .arg(QLatin1String(Contingency::kSupersededTable)),
                                                     {pSeries}, 2);
    // The window starts at the lowest number of a sale or of a superseded attempt.
    int lowest = pUse.Lowest;
    for (const QStringList& row : superseded)
        if (const int n = row.value(0).toInt(); n > 0)
            lowest = lowest == 0 ? n : std::min(lowest, n);
    // The window stops at both the numbering's top and the last settled sale. Example: top 20,
    // Settled 15 and lowest 3 scan 3 to 15.
    const int last = std::min(pTop, pUse.Settled);
    // Returns nothing when no number was found or nothing is settled yet (Settled 0).
    if (lowest <= 0 || last < lowest)
        return {};
    // One flag per number of the window. hold clamps to the window, so a row reaching outside it
    // marks only its overlap.
    std::vector<char> held(size_t(last - lowest + 1), 0);
    const auto hold = [&](int pFrom, int pTo) {
        for (int n = std::max(pFrom, lowest); n <= std::min(pTo, last); ++n)
            held[size_t(n - lowest)] = 1;
    };
    for (const int n : pUse.Held)
        hold(n, n);
    // An attempt marked N (never received) leaves its number free; any other SITUACAO holds it.
    for (const QStringList& row : superseded)
        if (row.value(1) != QLatin1String("N"))
            hold(row.value(0).toInt(), row.value(0).toInt());
    // A range already voided, or tried and kept (refused ones wait for the store), is no gap to send again.
    for (const QStringList& row :
         Rows(QStringLiteral("SELECT NUMERO_INICIAL, NUMERO_FINAL FROM %1 WHERE SERIE = ?").arg(Table()), {pSeries}, 2))
        hold(row.value(0).toInt(), row.value(1).toInt());
    std::vector<TRange> gaps;
    // Consecutive free numbers merge into one range. Example: free numbers 4, 5, 6 and 9 of series
    // "1" give {1,4,6} and {1,9,9}.
    for (int n = lowest; n <= last; ++n) {
        if (held[size_t(n - lowest)])
            continue;
        if (!gaps.empty() && gaps.back().To == n - 1)
            gaps.back().To = n;
        else
            gaps.push_back({pSeries, n, n});
    }
    return gaps;
}

// One range from its claim to the kept answer.
class TVoider {
public:
    // The state, CNPJ and model come from the issuer's key, but the year comes from the state's
    // clock now, not from the sales. The certificate is that of the issuer's sale, and the link is
    // opened to its state and environment.
    TVoider(const TRange& pRange, const TIssuer& pIssuer, const QString& pSettingsFile)
        : m_range(pRange), m_row(RowOf(pRange)), m_issuer(pIssuer),
          m_certificate(NfeXml::CertificadoDaVenda(pIssuer.IdVenda)) {
        const TAccessKeyFields key = AccessKey::Parse(pIssuer.Key);
        m_fields.Uf = key.Uf;
        m_fields.Year = IssuerClock::Now(key.Uf).date().year();
        m_fields.Cnpj = key.Cnpj;
        m_fields.Model = key.Model;
        m_fields.Series = pRange.Series.toInt();
        m_fields.From = pRange.From;
        m_fields.To = pRange.To;
        m_fields.Justification = kJustification;
        m_fields.Environment = pIssuer.Environment;
        m_link = std::make_unique<AuthorityLink::TLink>(key.Uf, pIssuer.Environment, pSettingsFile, m_certificate);
    }

    // Claims the row from the state read (none: a new gap) and sends the range; nullopt when another
    // process holds it.
    std::optional<TOutcome> Run(const std::optional<AuthorityLink::TReadState>& pFrom, bool pWasSent) {
        // The row is keyed by the Id without its "ID" prefix. Claim moves it to E only if it is
        // still in the state that was read; nullopt as that state means the row must be new.
        if (!AuthorityLink::Claim(m_row, Id(m_fields).mid(2), pFrom, Letter(TState::Sending)))
            return std::nullopt;
        return Send(pWasSent);
    }

private:
    // Writes this attempt's state, cStat, reason and protocol to the row, and returns the same
    // values as the outcome.
    TOutcome Leave(TState pState, int pCStat, const QString& pReason, const QString& pProtocol = {},
                   const QString& pReceived = {}) {
        AuthorityLink::Write(m_row, {Id(m_fields).mid(2), Letter(pState), pCStat, pReason, pProtocol, 0, {pReceived}});
        return {m_range, pState, pCStat, pReason, pProtocol};
    }

    // The signed document is cut back to its inutNFe element, so it can be sent and later nested
    // inside ProcInutNFe.
    TOutcome Send(bool pWasSent) {
        const QByteArray message =
            NfeXml::Elemento(NfeXml::Assinar(InutNFe(m_fields), m_certificate.Caminho, m_certificate.Senha), "inutNFe");
        QString refusal;
        const AuthorityClient::TReply reply =
            m_link->Call(QStringLiteral("NFeInutilizacao4"), message, "inutNFe_v4.00.xsd", refusal);
        // A refusal means nothing was sent, so the row goes back to P and is sent again on the
        // next run.
        if (!refusal.isEmpty())
            return Leave(TState::Pending, 0, refusal);
        // If an earlier sending happened, U is kept, since that sending may still have arrived and
        // a later 256 answer must count as success.
        if (reply.Delivery == AuthorityClient::TDelivery::NotDelivered)
            return Leave(pWasSent ? TState::Sent : TState::Pending, 0, reply.Failure);
        // The request may have reached the authority, so the row goes to U.
        if (reply.Delivery == AuthorityClient::TDelivery::Unknown)
            return Leave(TState::Sent, 0, reply.Failure);
        QByteArray answer;
        try {
            answer = Soap::Message(reply.Body, "retInutNFe");
        } catch (const EQuorError& e) {
            return Leave(pWasSent ? TState::Sent : TState::Pending, 0,
                         QStringLiteral("HTTP %1: %2").arg(reply.HttpStatus).arg(e.Message()));
        }
        const int cStat = NfeXml::TextoDoElemento(answer, "cStat").toInt();
        const QString reason = NfeXml::TextoDoElemento(answer, "xMotivo");
        if (cStat == 102)
            return Settle(message, answer);
        // Our own earlier sending, whose answer was lost, voided it: the range is voided, without its procInutNFe.
        if (cStat == 256 && pWasSent)
            return Leave(TState::Voided, cStat, reason);
        // Any other cStat, including 256 on a first sending, is kept as R. GapsOf then never
        // offers that range again.
        return Leave(TState::Refused, cStat, reason);
    }

    // Builds the procInutNFe from the sent and answered documents and checks it against its schema
    // before anything is written.
    TOutcome Settle(const QByteArray& pInutNFe, const QByteArray& pRetInutNFe) {
        // The schema's root is ProcInutNFe, capital P, unlike every other proc document.
        const QByteArray proc = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe xmlns=\"") +
                                kNfeNamespace + "\" versao=\"4.00\">" + pInutNFe + pRetInutNFe + "</ProcInutNFe>";
        NfeXml::ValidarSchema(proc, QStringLiteral("procInutNFe_v4.00.xsd"));
        // The transaction makes the A state and the XML commit together.
        TTransacao transacao;
        const TOutcome outcome =
            Leave(TState::Voided, 102, NfeXml::TextoDoElemento(pRetInutNFe, "xMotivo"),
                  NfeXml::TextoDoElemento(pRetInutNFe, "nProt"), NfeXml::TextoDoElemento(pRetInutNFe, "dhRecbto"));
        TQuorORM::ComandoSQLOuErro(
            QStringLiteral("UPDATE %1 SET XML = ? WHERE SERIE = ? AND NUMERO_INICIAL = ? AND NUMERO_FINAL = ?")
                .arg(Table()),
            {proc, m_range.Series, m_range.From, m_range.To});
        transacao.Commit();
        return outcome;
    }

    TRange m_range;
    AuthorityLink::TRow m_row;
    TIssuer m_issuer;
    TRangeFields m_fields;
    NfeXml::TCertificado m_certificate;
    std::unique_ptr<AuthorityLink::TLink> m_link;
};

}  // namespace

// Example: Uf 35, series 1 and the range 7 to 9 give "ID", "35", the year's last two digits, the
// 14-digit CNPJ, "65", "001", "000000007" and "000000009". That is 43 characters after "ID".
QString Id(const TRangeFields& pFields) {
    return QStringLiteral("ID") + QString::number(pFields.Uf).rightJustified(2, QLatin1Char('0')) +
           QString::number(pFields.Year % 100).rightJustified(2, QLatin1Char('0')) + pFields.Cnpj +
           QString::number(pFields.Model) + QString::number(pFields.Series).rightJustified(3, QLatin1Char('0')) +
           QString::number(pFields.From).rightJustified(9, QLatin1Char('0')) +
           QString::number(pFields.To).rightJustified(9, QLatin1Char('0'));
}

// The elements follow the schema's order. Only the justification is escaped, because it is free
// text; the other values are numbers or digits.
QByteArray InutNFe(const TRangeFields& pFields) {
    return QByteArrayLiteral("<inutNFe xmlns=\"") + kNfeNamespace + "\" versao=\"4.00\"><infInut Id=\"" +
           Id(pFields).toUtf8() + "\">" + Tag("tpAmb", QString::number(pFields.Environment)) +
           Tag("xServ", "INUTILIZAR") + Tag("cUF", QString::number(pFields.Uf)) +
           Tag("ano", QString::number(pFields.Year % 100).rightJustified(2, QLatin1Char('0'))) +
           Tag("CNPJ", pFields.Cnpj) + Tag("mod", QString::number(pFields.Model)) +
           Tag("serie", QString::number(pFields.Series)) + Tag("nNFIni", QString::number(pFields.From)) +
           Tag("nNFFin", QString::number(pFields.To)) + Tag("xJust", pFields.Justification.toHtmlEscaped()) +
           "</infInut></inutNFe>";
}

// The primary key on SERIE and NUMERO_INICIAL means two rows of one series never start at the same
// number. XML uses the dialect's binary type.
void CreateTable(TFDataModuleConexao& pConexao) {
    pConexao.CriarTabelaSeFaltar(
        Table(), QStringLiteral("SERIE VARCHAR(3) NOT NULL, NUMERO_INICIAL INTEGER NOT NULL, NUMERO_FINAL INTEGER NOT "
                                "NULL, CHAVE_ACESSO VARCHAR(44) NOT NULL, SITUACAO CHAR(1) NOT NULL, CSTAT INTEGER NOT "
                                "NULL, XMOTIVO VARCHAR(255), PROTOCOLO VARCHAR(20), RECEBIDA VARCHAR(30), XML %1, "
                                "ATUALIZADA BIGINT NOT NULL, PRIMARY KEY (SERIE, NUMERO_INICIAL)")
                     .arg(QLatin1String(pConexao.Dialeto().BinaryType)));
}

// Only reports the gaps: nothing is claimed, sent or written to the voiding table.
std::vector<TRange> FindGaps(int pQuietMinutes) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    NfeXml::CriarTabelaGuardadas(conexao);
    std::vector<TRange> gaps;
    for (const auto& [series, top] : Numbering()) {
        const std::vector<TRange> found = GapsOf(series, top, UseOf(series, pQuietMinutes));
        gaps.insert(gaps.end(), found.begin(), found.end());
    }
    return gaps;
}

std::vector<TOutcome> VoidGaps(const QString& pSettingsFile) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    NfeXml::CriarTabelaGuardadas(conexao);
    const int quiet = QuietMinutes(pSettingsFile);
    // A row in E updated within the last timeout plus 5 seconds may still be in another process's
    // hands. Example: a 30-second timeout skips rows updated in the last 35 seconds, and older
    // ones are taken over.
    const qint64 busySince = NowMs() - 1000LL * (AuthorityServices::ReadSettings(pSettingsFile).TimeoutSeconds + 5);
    std::vector<TOutcome> outcomes;
    for (const auto& [series, top] : Numbering()) {
        TSeriesUse use = UseOf(series, quiet);
        // A series with no authorized sale has no key or certificate to sign with, so its gaps
        // wait.
        if (use.Issuer.IdVenda == 0)
            continue;
        // Without a kept document, Environment stays 0 and the series is skipped below.
        if (const std::optional<QByteArray> kept = NfeXml::Guardada(use.Issuer.IdVenda))
            use.Issuer.Environment = NfeXml::TextoDoElemento(*kept, "tpAmb").toInt();
        if (use.Issuer.Environment != 1 && use.Issuer.Environment != 2)
            continue;
        // Ranges a run before this one left unsent or unanswered go first, as they were.
        for (const QStringList& row :
             Rows(QStringLiteral("SELECT NUMERO_INICIAL, NUMERO_FINAL, SITUACAO, ATUALIZADA FROM %1 WHERE SERIE = ? "
                                 "AND SITUACAO IN ('P', 'E', 'U') ORDER BY NUMERO_INICIAL")
                      .arg(Table()),
                  {series}, 4)) {
            // Any letter other than P tells the voider that an earlier sending may have reached
            // the authority.
            const QChar letter = row.value(2).at(0);
            if (letter == QLatin1Char('E') && row.value(3).toLongLong() > busySince)
                continue;
            TVoider voider({series, row.value(0).toInt(), row.value(1).toInt()}, use.Issuer, pSettingsFile);
            if (const std::optional<TOutcome> outcome = voider.Run(
                    AuthorityLink::TReadState{letter, row.value(3).toLongLong()}, letter != QLatin1Char('P')))
                outcomes.push_back(*outcome);
        }
        // New gaps come after the retries. Since every row of the table holds its numbers in
        // GapsOf, the ranges just retried are not sent again.
        for (const TRange& gap : GapsOf(series, top, use)) {
            TVoider voider(gap, use.Issuer, pSettingsFile);
            if (const std::optional<TOutcome> outcome = voider.Run(std::nullopt, false))
                outcomes.push_back(*outcome);
        }
    }
    return outcomes;
}

// Reads the rows back as outcomes, ordered by series as text and then by first number.
std::vector<TOutcome> Ranges() {
    NfeXml::CriarTabelaGuardadas(TFDataModuleConexao::Exigir());
    std::vector<TOutcome> ranges;
    for (const QStringList& row : Rows(QStringLiteral("SELECT SERIE, NUMERO_INICIAL, NUMERO_FINAL, SITUACAO, CSTAT, "
                                                      "XMOTIVO, PROTOCOLO FROM %1 ORDER BY SERIE, NUMERO_INICIAL")
                                           .arg(Table()),
                                       {}, 7))
        ranges.push_back({{row.value(0), row.value(1).toInt(), row.value(2).toInt()},
                          StateOf(row.value(3)),
                          row.value(4).toInt(),
                          row.value(5),
                          row.value(6)});
    return ranges;
}

}  // namespace Voiding
