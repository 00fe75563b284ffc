/*
 * Loads the state web-service table once from a CSV resource, looks services up in it by state
 * letters or IBGE code, reads the [Autorizador] settings, and picks the address a document may go
 * to. Read checks every data row and throws on the first bad one, so Shipped either yields a fully
 * checked table or throws. Find scans that table in order and returns the first match. Destination
 * combines a found TService, ReadSettings' result and the certificate kind into an address or a
 * refusal, never both.
 */
#include "fiscal/AuthorityServices.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QUrl>

#include "util/QuorError.h"

namespace AuthorityServices {

namespace {

// Drops a single trailing '4', so "NFeAutorizacao4" and "NFeAutorizacao" compare equal in
// SameService; a name without it is returned unchanged.
QString WithoutVersion(const QString& name) {
    return name.endsWith(QLatin1Char('4')) ? name.chopped(1) : name;
}

// Exact name first, then both names without their version digit, so either spelling given to Find
// matches either spelling in the table.
bool SameService(const TService& row, const QString& name) {
    return row.Name == name || WithoutVersion(row.Name) == WithoutVersion(name);
}

// localhost, 127.0.0.0/8 or ::1: this machine, whatever its interfaces.
bool OnLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList octets = host.split(QLatin1Char('.'));
    if (octets.size() != 4 || octets[0] != QLatin1String("127"))
        return false;
    for (const QString& octet : octets) {
        bool ok = false;
        const int value = octet.toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return false;
    }
    return true;
}

}  // namespace

std::vector<TService> Read(const QString& csv) {
    std::vector<TService> table;
    const QStringList lines = csv.split(QLatin1Char('\n'));
    // The first line names the columns.
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        // Splitting on every comma means a field cannot hold a comma itself; a row with other than
        // eight fields leaves ibgeOk false and so throws below.
        const QStringList fields = line.split(QLatin1Char(','));
        TService service;
        bool ibgeOk = false;
        bool environmentOk = false;
        if (fields.size() == 8) {
            service.Uf = fields[0].trimmed();
            service.IbgeCode = fields[1].toInt(&ibgeOk);
            service.Environment = fields[2].toInt(&environmentOk);
            service.Authority = fields[3].trimmed();
            service.Name = fields[4].trimmed();
            service.Operation = fields[5].trimmed();
            service.Version = fields[6].trimmed();
            service.Url = fields[7].trimmed();
        }
        // StrictMode refuses malformed text instead of repairing it, and the https check also
        // refuses the empty Url of a short row.
        const QUrl url(service.Url, QUrl::StrictMode);
        if (!ibgeOk || !environmentOk || (service.Environment != 1 && service.Environment != 2) ||
            service.Uf.size() != 2 || service.Name.isEmpty() || service.Operation.isEmpty() || !url.isValid() ||
            url.scheme() != QLatin1String("https"))
            throw EQuorError(QStringLiteral("Tabela de serviços da NFC-e: linha %1 inválida").arg(n + 1));
        table.push_back(std::move(service));
    }
    return table;
}

const std::vector<TService>& Shipped() {
    // The lambda runs on the first call only, and C++ runs it once even with concurrent callers;
    // if it throws, the next call tries again. The returned reference stays valid for the rest of
    // the program.
    static const std::vector<TService> table = [] {
        QFile file(QStringLiteral(":/fiscal/nfce-webservices.csv"));
        if (!file.open(QIODevice::ReadOnly))
            throw EQuorError(QStringLiteral("Tabela de serviços da NFC-e ausente do programa"));
        return Read(QString::fromUtf8(file.readAll()));
    }();
    return table;
}

std::optional<TService> Find(const QString& uf, int environment, const QString& service) {
    for (const TService& row : Shipped())
        if (row.Uf.compare(uf.trimmed(), Qt::CaseInsensitive) == 0 && row.Environment == environment &&
            SameService(row, service))
            return row;
    return std::nullopt;
}

std::optional<TService> Find(int ibgeCode, int environment, const QString& service) {
    for (const TService& row : Shipped())
        if (row.IbgeCode == ibgeCode && row.Environment == environment && SameService(row, service))
            return row;
    return std::nullopt;
}

// Missing or unparsable values keep the TSettings defaults: a TempoLimite of 0 or of text keeps 8
// seconds, while PrazoCancelamentoMinutos also accepts 0.
TSettings ReadSettings(const QString& settingsFile) {
    const QSettings file(settingsFile, QSettings::IniFormat);
    TSettings settings;
    settings.Url = file.value(QStringLiteral("Autorizador/Url")).toString().trimmed();
    while (settings.Url.endsWith(QLatin1Char('/')))
        settings.Url.chop(1);
    settings.CaFile = file.value(QStringLiteral("Autorizador/CertificadoCA")).toString().trimmed();
    bool ok = false;
    const int timeout = file.value(QStringLiteral("Autorizador/TempoLimite")).toString().trimmed().toInt(&ok);
    if (ok && timeout > 0)
        settings.TimeoutSeconds = timeout;
    const int deadline =
        file.value(QStringLiteral("Autorizador/PrazoCancelamentoMinutos")).toString().trimmed().toInt(&ok);
    if (ok && deadline >= 0)
        settings.CancelDeadlineMinutes = deadline;
    return settings;
}

// The checks run in order. A configured Url overrides the table even for a real certificate, must
// form a valid https address, and with the demo certificate must be on loopback. Without a Url,
// the demo certificate is refused and a real one gets the table's address. Exactly one of the two
// returned strings is non-empty.
TDestination Destination(const TService& service, const TSettings& settings, bool realCertificate) {
    if (!settings.Url.isEmpty()) {
        const QUrl url(settings.Url + QLatin1Char('/') + service.Name, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("https"))
            return {QString(), QStringLiteral("[Autorizador] Url \"%1\" não é um endereço https válido; nada foi "
                                              "enviado.")
                                   .arg(settings.Url)};
        if (!realCertificate && !OnLoopback(url))
            return {QString(), QStringLiteral("Com o certificado de demonstração a NFC-e só vai a um autorizador "
                                              "local ([Autorizador] Url neste computador); nada foi enviado.")};
        return {url.toString(), QString()};
    }
    if (!realCertificate)
        return {QString(), QStringLiteral("Com o certificado de demonstração a NFC-e não vai à SEFAZ: configure "
                                          "[Autorizador] Url com um autorizador local. A nota fica pendente.")};
    return {service.Url, QString()};
}

}  // namespace AuthorityServices
