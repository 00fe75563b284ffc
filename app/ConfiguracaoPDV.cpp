/*
 * Reads the till's INI settings into a TConfiguracaoPDV, checking the tier count, port and timeout
 * and throwing EQuorError with the file's path when one is out of range, while every other key
 * falls back to the struct's defaults.
 */
#include "app/ConfiguracaoPDV.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "util/QuorError.h"

TConfiguracaoPDV TConfiguracaoPDV::Ler(const QString& pArquivo) {
    TConfiguracaoPDV config;
    const QSettings ini(pArquivo, QSettings::IniFormat);
    // An absent key reads as "3", and the value is trimmed, so "Camadas= 2 " still means two
    // tiers.
    const QString camadas = ini.value(QStringLiteral("Sessao/Camadas"), QStringLiteral("3")).toString().trimmed();
    if (camadas == QLatin1String("2"))
        config.Camadas = 2;
    else if (camadas == QLatin1String("3"))
        config.Camadas = 3;
    else
        throw EQuorError(QStringLiteral("%1: [Sessao] Camadas deve ser 2 ou 3, não \"%2\".").arg(pArquivo, camadas));
    // Only a value that converts to the integer 1 turns login on; "sim", 2 or an empty value all
    // leave it off.
    config.ExigirLogin = ini.value(QStringLiteral("Sessao/ExigirLogin"), 0).toInt() == 1;
    config.Servidor = ini.value(QStringLiteral("Servidor/Host"), config.Servidor).toString().trimmed();
    bool portaValida = false;
    // The ok flag makes a value such as "80a" fail instead of silently becoming port 0.
    const int porta = ini.value(QStringLiteral("Servidor/Porta"), config.Porta).toInt(&portaValida);
    if (!portaValida || porta <= 0 || porta > 65535)
        throw EQuorError(QStringLiteral("%1: [Servidor] Porta inválida.").arg(pArquivo));
    config.Porta = porta;
    bool tempoValido = false;
    const int tempo = ini.value(QStringLiteral("Servidor/TempoLimite"), config.TempoLimiteSegundos).toInt(&tempoValido);
    if (!tempoValido || tempo < 1 || tempo > 600)
        throw EQuorError(QStringLiteral("%1: [Servidor] TempoLimite deve ser de 1 a 600 segundos.").arg(pArquivo));
    config.TempoLimiteSegundos = tempo;
    config.Banco = ini.value(QStringLiteral("Banco/Tipo"), config.Banco).toString().trimmed();
    const QString pasta = ini.value(QStringLiteral("Banco/Pasta"), QStringLiteral("dados")).toString().trimmed();
    // A relative folder is resolved against the settings file's folder, not the working directory:
    // "/pdv/QuorPDV.ini" with "dados" gives "/pdv/dados", and an absolute folder stays as written.
    config.PastaDados = QDir(QFileInfo(pArquivo).absolutePath()).absoluteFilePath(pasta);
    config.Arquivo = pArquivo;
    return config;
}

QString TConfiguracaoPDV::ArquivoPadrao() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/QuorPDV.ini");
}
