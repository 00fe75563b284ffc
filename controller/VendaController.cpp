#include "controller/VendaController.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include "controller/CallContext.h"
#include "controller/EntityController.h"
#include "fiscal/ConfiguracaoDanfe.h"
#include "fiscal/DanfeNfce.h"
#include "fiscal/NfeXml.h"
#include "persistence/FilterBuilder.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "util/QuorError.h"

// Named after the module: the library is built in unity batches, where
// helpers of different modules share one translation unit.
namespace VendaControllerAux {

// The records that hang on an item by ID_NFE_DETALHE, in the order the
// cancellation deletes them; the item row itself goes last.
const TVOClass* const* RegistrosDoItem() {
    static const TVOClass* const classes[] = {
        &TNfeDetalheImpostoCofinsVO::StaticClassInfo(),
        &TNfeDetalheImpostoPisVO::StaticClassInfo(),
        &TNfeDetalheImpostoIcmsVO::StaticClassInfo(),
        &TNfeDetalheImpostoIiVO::StaticClassInfo(),
        &TNfeDetalheImpostoIpiVO::StaticClassInfo(),
        &TNfeDetalheImpostoIssqnVO::StaticClassInfo(),
        &TNfeDetEspecificoCombustivelVO::StaticClassInfo(),
        &TNfeDetEspecificoVeiculoVO::StaticClassInfo(),
        &TNfeDetEspecificoArmamentoVO::StaticClassInfo(),
        &TNfeDetEspecificoMedicamentoVO::StaticClassInfo(),
        nullptr,
    };
    return classes;
}

}  // namespace VendaControllerAux

void TVendaController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithQueries<TNfeCabecalhoVO>(builder)
        .Method(QStringLiteral("VendaCabecalho"), &TVendaController::VendaCabecalho)
        .Method(QStringLiteral("VendaDetalhe"), &TVendaController::VendaDetalhe)
        .Method(QStringLiteral("Insere"), &TVendaController::Insere)
        .Method(QStringLiteral("InsereItem"), &TVendaController::InsereItem)
        .Method(QStringLiteral("Altera"), &TVendaController::Altera)
        .Method(QStringLiteral("CancelaVenda"), &TVendaController::CancelaVenda)
        .Method(QStringLiteral("CancelaItemVenda"), &TVendaController::CancelaItemVenda)
        .Method(QStringLiteral("RetomaVenda"), &TVendaController::RetomaVenda)
        .Method(QStringLiteral("GerarNFe"), &TVendaController::GerarNFe)
        .Method(QStringLiteral("GerarXml"), &TVendaController::GerarXml)
        .Register();
}

void TVendaController::VendaCabecalho(const QString& pFiltro) {
    TratarRetorno(std::unique_ptr<TVO>(TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(pFiltro, true)));
}

void TVendaController::VendaDetalhe(const QString& pFiltro) {
    TratarRetorno(std::unique_ptr<TVO>(TQuorORM::ConsultarUmObjeto<TNfeDetalheVO>(pFiltro, true)));
}

void TVendaController::Insere(TNfeCabecalhoVO* pObjeto) {
    int id = 0;
    {
        TTransacao transacao;
        id = TQuorORM::Inserir(*pObjeto);
        // An anonymous sale stores no recipient row.
        TNfeDestinatarioVO* destinatario = pObjeto->NfeDestinatarioVO.get();
        if (destinatario && !destinatario->CpfCnpj.isEmpty()) {
            destinatario->IdNfeCabecalho = id;
            TQuorORM::Inserir(*destinatario);
        }
        transacao.Commit();
    }
    TratarRetorno(std::unique_ptr<TVO>(
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(Filter::Build::c(&TNfeCabecalhoVO::Id) == id, true)));
}

void TVendaController::InsereItem(TNfeDetalheVO* pObjeto) {
    int id = 0;
    {
        TTransacao transacao;
        id = TQuorORM::Inserir(*pObjeto);
        // The ICMS record is the only child of an item that is stored with it.
        if (TNfeDetalheImpostoIcmsVO* icms = pObjeto->NfeDetalheImpostoIcmsVO.get()) {
            icms->IdNfeDetalhe = id;
            TQuorORM::Inserir(*icms);
        }
        transacao.Commit();
    }
    TratarRetorno(std::unique_ptr<TVO>(
        TQuorORM::ConsultarUmObjeto<TNfeDetalheVO>(Filter::Build::c(&TNfeDetalheVO::Id) == id, true)));
}

bool TVendaController::Altera(TNfeCabecalhoVO* pObjeto) {
    TTransacao transacao;
    TQuorORM::Alterar(*pObjeto);
    bool resultado = true;
    if (TNfeDestinatarioVO* destinatario = pObjeto->NfeDestinatarioVO.get()) {
        if (destinatario->Id > 0) {
            resultado = TQuorORM::Alterar(*destinatario);
        } else {
            // Stored even without a CPF or CNPJ: the closed sale always has its recipient row.
            destinatario->IdNfeCabecalho = pObjeto->Id;
            resultado = TQuorORM::Inserir(*destinatario) > 0;
        }
    }
    transacao.Commit();
    // The flag also reaches RetornoBoolean, where a two-tier caller of a
    // "Boolean" call finds it, as a three-tier caller finds the server's answer.
    TratarRetorno(resultado);
    return resultado;
}

bool TVendaController::CancelaVenda(TNfeCabecalhoVO* pObjeto) {
    TTransacao transacao;
    bool resultado = TQuorORM::Alterar(*pObjeto);
    if (pObjeto->ListaNfeDetalheVO)
        for (TNfeDetalheVO* item : *pObjeto->ListaNfeDetalheVO)
            resultado = TQuorORM::Alterar(*item);
    if (pObjeto->ListaNfeFormaPagamentoVO)
        for (TNfeFormaPagamentoVO* pagamento : *pObjeto->ListaNfeFormaPagamentoVO) {
            pagamento->Estorno = QStringLiteral("S");
            resultado = TQuorORM::Alterar(*pagamento);
        }
    transacao.Commit();
    TratarRetorno(resultado);
    return resultado;
}

bool TVendaController::CancelaItemVenda(int pItem) {
    // The lookup and the whole cascade, or nothing: the first statement that
    // fails rolls back the ones before it, and the item stays as it was.
    bool resultado = false;
    {
        TTransacao transacao;
        // The operation names no sale: it is the caller's own sale in
        // progress, as its call context knows it. Without one nothing is
        // cancelled; any other till's open sale is not the caller's to touch.
        const TCallContext* contexto = TCallContext::Current();
        const int idVenda = contexto ? contexto->CurrentSaleId() : 0;
        std::unique_ptr<TNfeDetalheVO> item;
        using namespace Filter::Build;
        if (idVenda > 0)
            item = TQuorORM::ConsultarUmObjeto<TNfeDetalheVO>(
                c(&TNfeDetalheVO::NumeroItem) == pItem && c(&TNfeDetalheVO::IdNfeCabecalho) == idVenda, true);
        if (item) {
            // A failing statement throws: the error reaches the caller and
            // the transaction rolls back, instead of reading as "no such item".
            const QVariantList id{item->Id};
            for (const TVOClass* const* registro = VendaControllerAux::RegistrosDoItem(); *registro; ++registro)
                TQuorORM::ComandoSQLOuErro(
                    QStringLiteral("DELETE FROM %1 where ID_NFE_DETALHE = ?").arg((*registro)->TableName()), id);
            TQuorORM::ComandoSQLOuErro(
                QStringLiteral("DELETE FROM %1 where ID = ?").arg(TNfeDetalheVO::StaticClassInfo().TableName()), id);
            resultado = true;
        }
        if (resultado)
            transacao.Commit();
    }
    TratarRetorno(resultado);
    return resultado;
}

void TVendaController::RetomaVenda(int pIdVenda, const QString& /*pProva*/) {
    std::unique_ptr<TNfeCabecalhoVO> venda(
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(Filter::Build::c(&TNfeCabecalhoVO::Id) == pIdVenda, true));
    if (!venda)
        throw EQuorError(QStringLiteral("A venda %1 não foi encontrada.").arg(pIdVenda));
    if (venda->StatusNota >= StatusNotaEncerrada)
        throw EQuorError(
            QStringLiteral("A NFC-e nº %1 já foi encerrada ou cancelada e não pode ser retomada.").arg(venda->Numero));
    TratarRetorno(std::unique_ptr<TVO>(std::move(venda)));
}

QString TVendaController::ProvaRetomada(const QString& pIdSessao) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("quor-retomada:") + pIdSessao.toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

namespace {

// Written whole or not at all: a viewer never opens half a file, nor a
// previous sale's file left at the path when this one failed.
void GravarInteiro(const QString& pCaminho, const QByteArray& pConteudo, const QString& pOQue) {
    QDir().mkpath(QFileInfo(pCaminho).absolutePath());
    QSaveFile arquivo(pCaminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(pConteudo) != pConteudo.size() || !arquivo.commit())
        throw EQuorError(QStringLiteral("Não foi possível gravar %1 em %2").arg(pOQue, pCaminho));
}

}  // namespace

QString TVendaController::GerarNFe(const QString& /*pFiltro*/) {
    const QByteArray pdf = GerarNFePdf();
    const QString caminho = CaminhoDanfe(ArquivoConfiguracao());
    GravarInteiro(caminho, pdf, QStringLiteral("o DANFE"));
    return caminho;
}

QString TVendaController::GerarXml(const QString& /*pFiltro*/) {
    const QByteArray xml = GerarXmlBytes();
    const QString caminho =
        QFileInfo(CaminhoDanfe(ArquivoConfiguracao())).absoluteDir().filePath(QStringLiteral("NFeNFCe.xml"));
    GravarInteiro(caminho, xml, QStringLiteral("a NFC-e"));
    return caminho;
}

QByteArray TVendaController::GerarXmlBytes() {
    const int idVenda = VendaDoDanfe();
    if (idVenda <= 0)
        throw EQuorError(QStringLiteral("Nenhuma venda para gerar a NFC-e"));
    return NfeXml::Gerar(idVenda, TConfiguracaoDanfe::Ler(ArquivoConfiguracao()));
}

QByteArray TVendaController::GerarNFePdf() {
    const int idVenda = VendaDoDanfe();
    if (idVenda <= 0)
        throw EQuorError(QStringLiteral("Nenhuma venda para gerar o DANFE"));
    const TConfiguracaoDanfe configuracao = TConfiguracaoDanfe::Ler(ArquivoConfiguracao());
    QByteArray pdf = TDanfeNfce::GerarPdf(idVenda, configuracao);
    // The invoice itself is made and kept with its DANFE once the company has a certificate to sign it.
    if (NfeXml::TemCertificado(idVenda))
        NfeXml::Gerar(idVenda, configuracao);
    return pdf;
}

int TVendaController::VendaDoDanfe() {
    const TCallContext* contexto = TCallContext::Current();
    const int atual = contexto ? contexto->CurrentSaleId() : 0;
    if (atual > 0)
        return atual;
    return std::max(0, TQuorORM::SelectMax(TNfeCabecalhoVO::StaticClassInfo().TableName(), QString()));
}

QString TVendaController::ArquivoConfiguracao() {
    const TCallContext* contexto = TCallContext::Current();
    if (contexto && !contexto->SettingsFile.isEmpty())
        return contexto->SettingsFile;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/QuorPDV.ini");
}

QString TVendaController::CaminhoDanfe(const QString& pArquivoConfiguracao) {
    const QSettings configuracao(pArquivoConfiguracao, QSettings::IniFormat);
    const QString caminho = configuracao.value(QStringLiteral("Fiscal/CaminhoDanfe")).toString().trimmed();
    return caminho.isEmpty() ? CaminhoDanfePadrao() : caminho;
}

QString TVendaController::CaminhoDanfePadrao() {
    // The folder where a file delivered by the server lands as well.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Temp/DANFeNFCe.pdf");
}
