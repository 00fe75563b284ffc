/*
 * Writes, reads and removes the till's sale in progress under the [VendaEmAndamento] group of an
 * INI file, through QSettings. Registrar and Esquecer call sync so the file is changed before they
 * return; Ler yields a sale only when its Id reads as a positive integer.
 */
#include "sale/VendaEmAndamento.h"

#include <QSettings>

namespace {
const QString kId = QStringLiteral("VendaEmAndamento/Id");
const QString kNumero = QStringLiteral("VendaEmAndamento/Numero");
const QString kProva = QStringLiteral("VendaEmAndamento/Prova");
}  // namespace

void TVendaEmAndamento::Registrar(const QString& pArquivo, const TVendaEmAndamento& pVenda) {
    QSettings ini(pArquivo, QSettings::IniFormat);
    ini.setValue(kId, pVenda.Id);
    ini.setValue(kNumero, pVenda.Numero);
    ini.setValue(kProva, pVenda.Prova);
    ini.sync();
}

std::optional<TVendaEmAndamento> TVendaEmAndamento::Ler(const QString& pArquivo) {
    const QSettings ini(pArquivo, QSettings::IniFormat);
    bool valido = false;
    TVendaEmAndamento venda;
    venda.Id = ini.value(kId).toInt(&valido);
    // A missing key, text that is not a number, zero or a negative Id means no kept sale, whatever
    // Numero and Prova hold.
    if (!valido || venda.Id <= 0)
        return std::nullopt;
    venda.Numero = ini.value(kNumero).toString();
    venda.Prova = ini.value(kProva).toString();
    return venda;
}

void TVendaEmAndamento::Esquecer(const QString& pArquivo) {
    QSettings ini(pArquivo, QSettings::IniFormat);
    // Removing the group drops all three keys at once.
    ini.remove(QStringLiteral("VendaEmAndamento"));
    ini.sync();
}
