/*
 * Provides the pieces shared by every conversation with the authority: small XML builders, the
 * TLink that resolves a service to an address and posts a schema-checked message with the issuer's
 * certificate, and row helpers over the program's own tables. Read and Write map a row's fixed
 * columns (CHAVE_ACESSO, SITUACAO, CSTAT, XMOTIVO, PROTOCOLO, ATUALIZADA) plus its extra columns
 * to TRowFields. Claim is a compare-and-swap on SITUACAO and ATUALIZADA, so a caller first Reads
 * the row, then Claims it from the state read, and sends only when the claim succeeds.
 */
#include "fiscal/AuthorityLink.h"

#include <QDateTime>
#include <QRegularExpression>

#include "fiscal/Soap.h"
#include "persistence/DBXReader.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "util/QuorError.h"

namespace AuthorityLink {

QByteArray Tag(const char* pName, const QString& pValue) {
    return QByteArray("<") + pName + ">" + pValue.toUtf8() + "</" + pName + ">";
}

qint64 NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Only a prefix at the very start is removed, case-insensitively and with or without accents:
// "Rejeição: Duplicidade de NF-e" becomes "Duplicidade de NF-e".
QString Wording(const QString& pReason) {
    static const QRegularExpression prefix(QStringLiteral("^\\s*(Rejei[çc][ãa]o|Uso\\s+Denegado)\\s*:\\s*"),
                                           QRegularExpression::CaseInsensitiveOption);
    return QString(pReason).remove(prefix);
}

// For environment 2 this gives <consSitNFe xmlns="..."
// versao="4.00"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>key</chNFe></consSitNFe>.
QByteArray Consultation(int pEnvironment, const QString& pKey) {
    return QByteArrayLiteral("<consSitNFe xmlns=\"") + kNfeNamespace + "\" versao=\"4.00\">" +
           Tag("tpAmb", QString::number(pEnvironment)) + Tag("xServ", "CONSULTAR") + Tag("chNFe", pKey) +
           "</consSitNFe>";
}

// Members are initialised in declaration order, so m_certificate is loaded before
// m_realCertificate inspects it; an unreadable or unopenable certificate makes construction throw
// EQuorError.
TLink::TLink(int pUf, int pEnvironment, const QString& pSettingsFile, const NfeXml::TCertificado& pCertificado)
    : m_uf(pUf), m_environment(pEnvironment), m_settings(AuthorityServices::ReadSettings(pSettingsFile)),
      m_certificate(AuthorityClient::LoadCertificate(pCertificado.Caminho, pCertificado.Senha)),
      m_realCertificate(!AuthorityClient::IsTestCertificate(m_certificate)) {}

AuthorityClient::TReply TLink::Call(const QString& pService, const QByteArray& pMessage, const char* pSchema,
                                    QString& pRefusal) const {
    // When no service is found or the destination has no URL, a default TReply is returned, with
    // Delivery NotDelivered and an empty Failure, and the reason goes to pRefusal instead.
    const std::optional<AuthorityServices::TService> service = AuthorityServices::Find(m_uf, m_environment, pService);
    if (!service) {
        pRefusal = QStringLiteral("o estado não tem o serviço %1 no ambiente %2").arg(pService).arg(m_environment);
        return {};
    }
    const AuthorityServices::TDestination destination =
        AuthorityServices::Destination(*service, m_settings, m_realCertificate);
    if (destination.Url.isEmpty()) {
        pRefusal = destination.Refusal;
        return {};
    }
    // Schema validation happens only after a destination is known and before anything is posted.
    NfeXml::ValidarSchema(pMessage, QString::fromLatin1(pSchema));
    return AuthorityClient::Post(
        destination.Url, QString::fromLatin1(Soap::kWsdlNamespace) + pService + QLatin1Char('/') + service->Operation,
        Soap::Envelope(pService, pMessage), m_certificate, m_settings);
}

namespace {

// "A = ? AND B = ?" over the row's key columns.
QString KeyCondition(const TRow& pRow) {
    // For KeyColumns ["EMPRESA", "NUMERO"] this gives "EMPRESA = ? AND NUMERO = ?", whose
    // placeholders take KeyValues in the same order.
    return pRow.KeyColumns.join(QStringLiteral(" = ? AND ")) + QStringLiteral(" = ?");
}

}  // namespace

std::optional<TRowFields> Read(const TRow& pRow) {
    TQuorORM::TComando comando;
    comando.Sql =
        QStringLiteral("SELECT CHAVE_ACESSO, SITUACAO, CSTAT, XMOTIVO, PROTOCOLO, ATUALIZADA%1 FROM %2 WHERE %3")
            .arg(pRow.ExtraColumns.isEmpty() ? QString()
                                             : QStringLiteral(", ") + pRow.ExtraColumns.join(QStringLiteral(", ")),
                 pRow.Table, KeyCondition(pRow));
    // Fixed columns sit at positions 0 to 5 and the extra columns from 6 on, in ExtraColumns
    // order.
    comando.Valores = pRow.KeyValues;
    const std::unique_ptr<TDBXReader> leitor = TQuorORM::ConsultarComando(comando);
    if (!leitor->Next())
        return std::nullopt;
    TRowFields fields;
    fields.Key = leitor->AsString(0).trimmed();
    const QString letter = leitor->AsString(1).trimmed();
    // An empty SITUACAO reads as 'P', the same default TRowFields and LetterOf use.
    fields.Letter = letter.isEmpty() ? QLatin1Char('P') : letter.at(0);
    fields.CStat = static_cast<int>(leitor->AsInt64(2));
    fields.Reason = leitor->AsString(3);
    fields.Protocol = leitor->AsString(4).trimmed();
    fields.UpdatedMs = leitor->AsInt64(5);
    for (int i = 0; i < pRow.ExtraColumns.size(); ++i)
        fields.Extra << leitor->AsString(6 + i).trimmed();
    // Any further rows with the same key are read through and ignored; only the first is returned.
    while (leitor->Next()) {
    }
    return fields;
}

std::vector<QStringList> Rows(const QString& pSql, const QVariantList& pValues, int pColumns) {
    TQuorORM::TComando comando;
    comando.Sql = pSql;
    comando.Valores = pValues;
    const std::unique_ptr<TDBXReader> leitor = TQuorORM::ConsultarComando(comando);
    std::vector<QStringList> rows;
    while (leitor->Next()) {
        QStringList row;
        for (int i = 0; i < pColumns; ++i)
            row << leitor->AsString(i).trimmed();
        rows.push_back(row);
    }
    return rows;
}

void Write(const TRow& pRow, const TRowFields& pFields) {
    QString extra;
    for (const QString& column : pRow.ExtraColumns)
        extra += column + QStringLiteral(" = ?, ");
    // Values follow the placeholders: the five fixed columns, the extras, ATUALIZADA, then the key
    // values for the WHERE clause. XMOTIVO is cut to its first 255 characters.
    QVariantList values{pFields.Key, QString(pFields.Letter), pFields.CStat, pFields.Reason.left(255),
                        pFields.Protocol};
    for (int i = 0; i < pRow.ExtraColumns.size(); ++i)
        values << pFields.Extra.value(i);
    values << NowMs();
    TQuorORM::ComandoSQLOuErro(QStringLiteral("UPDATE %1 SET CHAVE_ACESSO = ?, SITUACAO = ?, CSTAT = ?, XMOTIVO = ?, "
                                              "PROTOCOLO = ?, %2ATUALIZADA = ? WHERE %3")
                                   .arg(pRow.Table, extra, KeyCondition(pRow)),
                               values + pRow.KeyValues);
}

bool Claim(const TRow& pRow, const QString& pAccessKey, const std::optional<TReadState>& pFrom, QChar pTo) {
    const qint64 claimedAt = NowMs();
    if (!pFrom) {
        QStringList marks;
        for (qsizetype i = 0; i < pRow.KeyColumns.size(); ++i)
            marks << QStringLiteral("?");
        try {
            TTransacao transacao;
            // The new row takes CSTAT 0 and the claim time; it is committed at once so that other
            // processes see the claim.
            TQuorORM::ComandoSQLOuErro(
                QStringLiteral("INSERT INTO %1 (%2, CHAVE_ACESSO, SITUACAO, CSTAT, ATUALIZADA) VALUES (%3, ?, ?, 0, ?)")
                    .arg(pRow.Table, pRow.KeyColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                pRow.KeyValues + QVariantList{pAccessKey, QString(pTo), claimedAt});
            transacao.Commit();
            return true;
        } catch (const EQuorError&) {
            // Another process made the row first: it is sending.
            return false;
        }
    }
    TTransacao transacao;
    // A row written since it was read has a newer ATUALIZADA, because Write also stamps it, so it
    // no longer matches. Read as ('P', 1000) and claimed to 'E', the update changes one row only
    // if SITUACAO is still 'P' and ATUALIZADA still 1000.
    const int changed = TQuorORM::ComandoSQLContando(
        QStringLiteral("UPDATE %1 SET SITUACAO = ?, CHAVE_ACESSO = ?, ATUALIZADA = ? WHERE %2 AND SITUACAO = ? AND "
                       "ATUALIZADA = ?")
            .arg(pRow.Table, KeyCondition(pRow)),
        QVariantList{QString(pTo), pAccessKey, claimedAt} + pRow.KeyValues +
            QVariantList{QString(pFrom->Letter), pFrom->UpdatedMs});
    transacao.Commit();
    return changed == 1;
}

}  // namespace AuthorityLink
