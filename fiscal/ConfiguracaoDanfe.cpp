/*
 * Reads the DANFE settings from the [Fiscal] group of an INI file into a TConfiguracaoDanfe; each
 * text value is trimmed, and a missing key gives an empty text.
 */
#include "fiscal/ConfiguracaoDanfe.h"

#include <QRegularExpression>
#include <QSettings>

TConfiguracaoDanfe TConfiguracaoDanfe::Ler(const QString& pArquivoConfiguracao) {
    const QSettings arquivo(pArquivoConfiguracao, QSettings::IniFormat);
    TConfiguracaoDanfe configuracao;
    const auto texto = [&arquivo](const char* chave) {
        return arquivo.value(QLatin1String("Fiscal/") + QLatin1String(chave)).toString().trimmed();
    };
    configuracao.IdCsc = texto("IdCsc");
    configuracao.Csc = texto("Csc");
    const int versao = texto("VersaoQrCode").toInt();
    // Any other number, and a missing or non-numeric value that toInt turns into 0, leaves 0.
    configuracao.VersaoQrCode = (versao == 2 || versao == 3) ? versao : 0;
    configuracao.UrlQrCode = texto("UrlQrCode");
    configuracao.UrlConsulta = texto("UrlConsulta");
    configuracao.RespTecCnpj = texto("RespTecCnpj");
    configuracao.RespTecContato = texto("RespTecContato");
    configuracao.RespTecEmail = texto("RespTecEmail");
    configuracao.RespTecFone = texto("RespTecFone");
    // An unquoted list with commas comes back as a list; blanks and semicolons separate as well.
    const QString ufs = arquivo.value(QStringLiteral("Fiscal/RespTecUfs")).toStringList().join(QLatin1Char(','));
    // "PR; sc  AM" splits on the semicolon and the blanks into PR, SC and AM; the empty pieces
    // between separators are dropped.
    for (const QString& uf : ufs.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts))
        configuracao.RespTecUfs << uf.toUpper();
    return configuracao;
}
