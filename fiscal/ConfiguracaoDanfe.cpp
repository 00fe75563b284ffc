#include "fiscal/ConfiguracaoDanfe.h"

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
    configuracao.VersaoQrCode = (versao == 2 || versao == 3) ? versao : 0;
    configuracao.UrlQrCode = texto("UrlQrCode");
    configuracao.UrlConsulta = texto("UrlConsulta");
    return configuracao;
}
