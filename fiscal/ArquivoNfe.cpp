// Keeping the signed invoice: made once per sale, then the kept file is the answer.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "fiscal/NfeXml.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "persistence/QuorORM.h"
#include "util/QuorError.h"

namespace NfeXml {

namespace {

std::unique_ptr<TNfeConfiguracaoVO> ConfiguracaoDaVenda(const TNfeCabecalhoVO& pVenda) {
    const int idEmpresa =
        pVenda.IdEmpresa > 0 ? pVenda.IdEmpresa : TQuorORM::SelectMin(TEmpresaVO::StaticClassInfo().TableName(), {});
    return TQuorORM::ConsultarUmObjeto<TNfeConfiguracaoVO>(QStringLiteral("ID_EMPRESA = %1").arg(idEmpresa), false);
}

std::unique_ptr<TNfeCabecalhoVO> Venda(int pIdVenda) {
    std::unique_ptr<TNfeCabecalhoVO> venda =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(pIdVenda), false);
    if (!venda)
        throw EQuorError(QStringLiteral("Venda %1 não encontrada para a NFC-e").arg(pIdVenda));
    return venda;
}

}  // namespace

bool TemCertificado(int pIdVenda) {
    const std::unique_ptr<TNfeConfiguracaoVO> configuracao = ConfiguracaoDaVenda(*Venda(pIdVenda));
    return configuracao && !configuracao->CertificadoDigitalCaminho.trimmed().isEmpty();
}

QByteArray Gerar(int pIdVenda, const TConfiguracaoDanfe& pConfiguracao) {
    const std::unique_ptr<TNfeCabecalhoVO> venda = Venda(pIdVenda);
    const std::unique_ptr<TNfeConfiguracaoVO> configuracao = ConfiguracaoDaVenda(*venda);
    if (!configuracao || configuracao->CertificadoDigitalCaminho.trimmed().isEmpty())
        throw EQuorError(QStringLiteral("Sem certificado digital configurado para assinar a NFC-e"));

    const bool salvar = configuracao->SalvarXml.trimmed() == QLatin1String("S");
    const QString chave = venda->ChaveAcesso.trimmed() + venda->DigitoChaveAcesso.trimmed();
    // The key is made of digits only, so the file name cannot leave the folder.
    const bool chaveValida = chave.size() == 44 && std::all_of(chave.begin(), chave.end(), [](QChar c) {
                                 return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                             });
    const QString caminho =
        salvar && chaveValida
            ? QDir(configuracao->CaminhoSalvarXml.trimmed()).filePath(chave + QStringLiteral("-nfe.xml"))
            : QString();
    if (!caminho.isEmpty()) {
        QFile guardado(caminho);
        if (guardado.open(QIODevice::ReadOnly))
            return guardado.readAll();
    }

    const QByteArray xml = Assinar(Montar(pIdVenda, pConfiguracao), configuracao->CertificadoDigitalCaminho.trimmed(),
                                   configuracao->CertificadoDigitalSenha);
    // A document that does not fit the schema is never kept nor delivered.
    Validar(xml, configuracao->CaminhoSchemas);
    if (!caminho.isEmpty()) {
        if (!QDir().mkpath(QFileInfo(caminho).absolutePath()))
            throw EQuorError(
                QStringLiteral("Não foi possível criar a pasta %1").arg(QFileInfo(caminho).absolutePath()));
        // Written whole or not at all: a half file would be taken for the invoice next time.
        QSaveFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(xml) != xml.size() || !arquivo.commit())
            throw EQuorError(QStringLiteral("Não foi possível gravar a NFC-e em %1").arg(caminho));
    }
    return xml;
}

}  // namespace NfeXml
