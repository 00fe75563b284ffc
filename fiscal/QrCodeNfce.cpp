/*
 * Builds the text of an NFC-e QR code and turns it into a grid of modules. Enderecos picks the
 * version and the two addresses, the settings ahead of the table's row for the state and
 * environment, and falls back to version 3 when neither gives one. Montar adds the parameter from
 * ParametroV3 or ParametroV2 to that result, or falls back to the query address and the bare key
 * when the CSC is missing. FaltaCsc repeats the same choice of version without needing any
 * address. The offline builders write the fields of a contingency QR, and Codificar turns any
 * finished content into modules.
 */
#include "fiscal/QrCodeNfce.h"

#include <QCryptographicHash>
#include <memory>
#include <qrencode.h>

#include "util/QuorError.h"

namespace QrCodeNfce {

QString IdCscSemZeros(const QString& pIdCsc) {
    qsizetype inicio = 0;
    // The inicio + 1 bound keeps the last character even when it is a zero, and an empty id comes
    // back empty.
    while (inicio + 1 < pIdCsc.size() && pIdCsc[inicio] == QLatin1Char('0'))
        ++inicio;
    return pIdCsc.mid(inicio);
}

QString ParametroV2(const QString& pChave, int pAmbiente, const QString& pIdCsc, const QString& pCsc) {
    // For ambiente 2 and id "000001" this gives "<chave>|2|2|1", and the SHA-1 below is taken over
    // that text followed by the CSC.
    const QString dados = QStringLiteral("%1|2|%2|%3").arg(pChave).arg(pAmbiente).arg(IdCscSemZeros(pIdCsc));
    const QByteArray hash = QCryptographicHash::hash((dados + pCsc).toUtf8(), QCryptographicHash::Sha1);
    // The CSC goes into the hash only; the returned text never contains it.
    return dados + QLatin1Char('|') + QString::fromLatin1(hash.toHex().toUpper());
}

QString ParametroV3(const QString& pChave, int pAmbiente) {
    return QStringLiteral("%1|3|%2").arg(pChave).arg(pAmbiente);
}

QString ParametroV2Offline(const QString& pChave, int pAmbiente, const TOffline& pDados, const QString& pIdCsc,
                           const QString& pCsc) {
    // The day is padded to two digits (5 gives "05"). The three-argument arg fills %4, %5 and %6
    // in one pass, so a "%" in the substituted text is not read as a placeholder. The digest's
    // base64 text is hex-encoded character by character, not decoded.
    const QString dados =
        QStringLiteral("%1|2|%2|%3|%4|%5|%6")
            .arg(pChave)
            .arg(pAmbiente)
            .arg(pDados.Day, 2, 10, QLatin1Char('0'))
            .arg(pDados.Total, QString::fromLatin1(pDados.DigestValue.toLatin1().toHex()), IdCscSemZeros(pIdCsc));
    const QByteArray hash = QCryptographicHash::hash((dados + pCsc).toUtf8(), QCryptographicHash::Sha1);
    return dados + QLatin1Char('|') + QString::fromLatin1(hash.toHex().toUpper());
}

QString TextoV3Offline(const QString& pChave, int pAmbiente, const TOffline& pDados) {
    // A RecipientKind of 0 leaves its field empty, so the text shows "||" before the recipient.
    return QStringLiteral("%1|3|%2|%3|%4|%5|%6")
        .arg(pChave)
        .arg(pAmbiente)
        .arg(pDados.Day, 2, 10, QLatin1Char('0'))
        .arg(pDados.Total, pDados.RecipientKind ? QString::number(pDados.RecipientKind) : QString(), pDados.Recipient);
}

TQrCode Enderecos(int pCodigoIbgeUf, int pAmbiente, const TConfiguracaoDanfe& pConfiguracao,
                  const TTabelaNfce& pTabela) {
    // Buscar may find no row; that is allowed as long as the settings give both addresses.
    const TEnderecoNfce* linha = pTabela.Buscar(pCodigoIbgeUf, pAmbiente);
    TQrCode qr;
    qr.Versao = pConfiguracao.VersaoQrCode ? pConfiguracao.VersaoQrCode : (linha ? linha->VersaoQrCode : 3);
    const QString urlQr = !pConfiguracao.UrlQrCode.isEmpty() ? pConfiguracao.UrlQrCode
                          : linha                            ? linha->UrlQrCode
                                                             : QString();
    qr.UrlConsulta = !pConfiguracao.UrlConsulta.isEmpty() ? pConfiguracao.UrlConsulta
                     : linha                              ? linha->UrlConsulta
                                                          : QString();
    // Each address falls back to the table on its own, so the settings may give one and the table
    // the other, but both must be known whatever the version.
    if (urlQr.isEmpty() || qr.UrlConsulta.isEmpty())
        throw EQuorError(QStringLiteral("Sem endereço de consulta da NFC-e para a UF %1 no ambiente %2")
                             .arg(pCodigoIbgeUf)
                             .arg(pAmbiente));
    qr.UrlQrCode = urlQr;
    return qr;
}

TQrCode Montar(const QString& pChave, int pCodigoIbgeUf, int pAmbiente, const TConfiguracaoDanfe& pConfiguracao,
               const TTabelaNfce& pTabela) {
    TQrCode qr = Enderecos(pCodigoIbgeUf, pAmbiente, pConfiguracao, pTabela);
    const QString& urlQr = qr.UrlQrCode;
    // Every version except 3 is built the version-2 way.
    if (qr.Versao == 3) {
        qr.Conteudo = urlQr + QStringLiteral("?p=") + ParametroV3(pChave, pAmbiente);
    } else if (pConfiguracao.Csc.isEmpty() || pConfiguracao.IdCsc.isEmpty()) {
        // No hash can be made; the receipt still leads the consumer to the query page.
        qr.SemCsc = true;
        // The fallback uses the query address, not the QR address, and carries only the key, with
        // no "|" fields.
        qr.Conteudo = qr.UrlConsulta + QStringLiteral("?p=") + pChave;
    } else {
        qr.Conteudo =
            urlQr + QStringLiteral("?p=") + ParametroV2(pChave, pAmbiente, pConfiguracao.IdCsc, pConfiguracao.Csc);
    }
    return qr;
}

bool FaltaCsc(int pCodigoIbgeUf, int pAmbiente, const TConfiguracaoDanfe& pConfiguracao, const TTabelaNfce& pTabela) {
    const TEnderecoNfce* linha = pTabela.Buscar(pCodigoIbgeUf, pAmbiente);
    // This is the same version choice as Enderecos, but a missing row or address does not throw
    // here, and only a version of exactly 2 is reported.
    const int versao = pConfiguracao.VersaoQrCode ? pConfiguracao.VersaoQrCode : (linha ? linha->VersaoQrCode : 3);
    return versao == 2 && (pConfiguracao.Csc.isEmpty() || pConfiguracao.IdCsc.isEmpty());
}

QString MensagemSemCsc(int pCodigoIbgeUf, int pAmbiente) {
    return QStringLiteral("A UF %1 pede o QR Code versão 2 da NFC-e em %2, que leva o CSC: informe IdCsc e Csc no "
                          "grupo [Fiscal] das configurações. Sem eles nenhuma NFC-e é emitida.")
        .arg(pCodigoIbgeUf)
        .arg(pAmbiente == 1 ? QStringLiteral("produção") : QStringLiteral("homologação"));
}

TMatriz Codificar(const QString& pConteudo) {
    const QByteArray texto = pConteudo.toUtf8();
    // With version 0, libqrencode picks the smallest symbol that fits, in 8-bit mode and
    // case-sensitive. The unique_ptr calls QRcode_free when it leaves scope.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> codigo(
        QRcode_encodeString(texto.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!codigo)
        throw EQuorError(QStringLiteral("Não foi possível gerar o QR Code da NFC-e"));
    TMatriz matriz;
    matriz.Lado = codigo->width;
    // The data holds width × width bytes row by row, so index i is row i / width and column i %
    // width, matching Escuro's y * Lado + x. A width of 21 gives 441 modules.
    matriz.Modulos.resize(static_cast<size_t>(codigo->width) * codigo->width);
    for (size_t i = 0; i < matriz.Modulos.size(); ++i)
        // Bit 0 of each byte is the module's colour; the other bits describe its role.
        matriz.Modulos[i] = (codigo->data[i] & 1) != 0;
    return matriz;
}

}  // namespace QrCodeNfce
