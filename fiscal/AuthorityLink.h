#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

#include "fiscal/AuthorityClient.h"
#include "fiscal/AuthorityServices.h"
#include "fiscal/NfeXml.h"

// What every conversation of this process with the tax authority shares: where
// its calls go and with which certificate, the messages' small pieces, and the
// claim of the row that makes a document (or an event) go out once however many
// processes try at the same time.
namespace AuthorityLink {

inline constexpr char kNfeNamespace[] = "http://www.portalfiscal.inf.br/nfe";

// <name>value</name>, the value written as given.
QByteArray Tag(const char* pName, const QString& pValue);
qint64 NowMs();
// The authority's reason without the "Rejeição: " or "Uso Denegado: " the operator's message already says.
QString Wording(const QString& pReason);
// The consultation of a document by its key (consSitNFe).
QByteArray Consultation(int pEnvironment, const QString& pKey);

// Where this process's calls to the authority of one state and environment go, with the issuer's certificate.
class TLink {
public:
    TLink(int pUf, int pEnvironment, const QString& pSettingsFile, const NfeXml::TCertificado& pCertificado);

    const AuthorityServices::TSettings& Settings() const { return m_settings; }

    // Posts the message (validated first by its schema: what the authority would refuse by it is never
    // sent) to the service; pRefusal says why nothing was sent, when nothing may be.
    AuthorityClient::TReply Call(const QString& pService, const QByteArray& pMessage, const char* pSchema,
                                 QString& pRefusal) const;

private:
    int m_uf;
    int m_environment;
    AuthorityServices::TSettings m_settings;
    AuthorityClient::TClientCertificate m_certificate;
    bool m_realCertificate;
};

// The row of one sending in a table of the program's own: its key columns and
// values, and the table's own text columns beside those every such row has
// (CHAVE_ACESSO, SITUACAO, CSTAT, XMOTIVO, PROTOCOLO, ATUALIZADA).
struct TRow {
    QString Table;
    QStringList KeyColumns;
    QVariantList KeyValues;
    QStringList ExtraColumns;
};
// What a row says.
struct TRowFields {
    QString Key;  // the document's access key
    QChar Letter = QLatin1Char('P');
    int CStat = 0;
    QString Reason;
    QString Protocol;
    qint64 UpdatedMs = 0;
    QStringList Extra;  // the values of ExtraColumns, in their order
};
std::optional<TRowFields> Read(const TRow& pRow);
// A module's record (Authorization's, Cancellation's) of the fields every row has, its state from the letter.
template <class TRecord, class TStateOf>
TRecord RecordOf(const TRowFields& pFields, TStateOf pStateOf) {
    TRecord record;
    record.Key = pFields.Key;
    record.State = pStateOf(pFields.Letter);
    record.CStat = pFields.CStat;
    record.Reason = pFields.Reason;
    record.Protocol = pFields.Protocol;
    record.UpdatedMs = pFields.UpdatedMs;
    return record;
}
// A module's states and the letters that keep them in SITUACAO.
template <class TState>
struct TStateLetter {
    TState State;
    char Letter;
};
template <class TState, std::size_t N>
QChar LetterOf(const TStateLetter<TState> (&pLetters)[N], TState pState) {
    for (const TStateLetter<TState>& l : pLetters)
        if (l.State == pState)
            return QLatin1Char(l.Letter);
    return QLatin1Char('P');
}
// The state of the letter; pUnknown for a letter none has.
template <class TState, std::size_t N>
TState StateOf(const TStateLetter<TState> (&pLetters)[N], QChar pLetter, TState pUnknown) {
    for (const TStateLetter<TState>& l : pLetters)
        if (pLetter == QLatin1Char(l.Letter))
            return l.State;
    return pUnknown;
}

// Writes every column but the key's, ATUALIZADA now.
void Write(const TRow& pRow, const TRowFields& pFields);
// The state letter and time (ATUALIZADA, ms) a row was read with.
struct TReadState {
    QChar Letter;
    qint64 UpdatedMs = 0;
};
// The rows of a statement over the program's own tables, each as its first pColumns columns in text.
std::vector<QStringList> Rows(const QString& pSql, const QVariantList& pValues, int pColumns);

// Moves the row from the state read (none: the row does not exist yet, and is
// made) to pTo, with the document's access key; false when another caller
// moved or made it first. Compare-and-swap on the state and the time, each
// in a transaction of its own.
bool Claim(const TRow& pRow, const QString& pAccessKey, const std::optional<TReadState>& pFrom, QChar pTo);

}  // namespace AuthorityLink
