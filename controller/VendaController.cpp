#include "controller/VendaController.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include "controller/CallContext.h"
#include "controller/EntityController.h"
#include "controller/NfceOperadorController.h"
#include "controller/NfeNumeroController.h"
#include "fiscal/AccessKey.h"
#include "fiscal/ApproximateTaxes.h"
#include "fiscal/Authorization.h"
#include "fiscal/Cancellation.h"
#include "fiscal/ConfiguracaoDanfe.h"
#include "fiscal/Contingency.h"
#include "fiscal/DanfeNfce.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/Money.h"
#include "fiscal/NfeXml.h"
#include "fiscal/SaleMath.h"
#include "fiscal/Voiding.h"
#include "model/ProdutoVO.h"
#include "model/SituacaoAutorizadorVO.h"
#include "persistence/FilterBuilder.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "util/DataHora.h"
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

// A key that a till sends is one that the authority would take: 44 digits
// with a right check digit, and a cNF drawn at random rather than the number.
void ConferirChave(const TNfeCabecalhoVO& pVenda) {
    const QString chave = pVenda.ChaveAcesso.trimmed() + pVenda.DigitoChaveAcesso.trimmed();
    if (chave.isEmpty())
        return;
    if (!AccessKey::IsValid(chave))
        throw EQuorError(
            QStringLiteral("A chave de acesso \"%1\" não tem 44 dígitos com o dígito verificador certo").arg(chave));
    const TAccessKeyFields campos = AccessKey::Parse(chave);
    if (!AccessKey::IsAcceptableNumericCode(campos.NumericCode, campos.Number))
        throw EQuorError(QStringLiteral("Rejeição 897: o código numérico (cNF) %1 da chave de acesso é o número da "
                                        "nota ou uma sequência trivial; a chave deve levar 8 dígitos aleatórios")
                             .arg(campos.NumericCode));
    if (!pVenda.CodigoNumerico.trimmed().isEmpty() && pVenda.CodigoNumerico.trimmed() != campos.NumericCode)
        throw EQuorError(QStringLiteral("O código numérico %1 da venda não é o da chave de acesso (%2)")
                             .arg(pVenda.CodigoNumerico.trimmed(), campos.NumericCode));
}

// One row of a few columns by its id, in a narrow statement that stays
// prepared: the typed read joins every to-one child, which each item of a
// sale would otherwise pay for. The columns come from the descriptors.
template <class T>
std::optional<QVariantList> LinhaPorId(int pId, const std::vector<const TProperty*>& pColunas) {
    QStringList nomes;
    for (const TProperty* coluna : pColunas)
        nomes << coluna->ColumnName();
    const TVOClass& classe = T::StaticClassInfo();
    TQuorORM::TComando comando;
    comando.Sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(nomes.join(QStringLiteral(", ")), classe.TableName(), Filter::Build::PropertyOf(&T::Id).ColumnName());
    comando.Valores = {pId};
    const std::unique_ptr<TDBXReader> leitor = TQuorORM::ConsultarComando(comando);
    if (!leitor->Next())
        return std::nullopt;
    QVariantList linha;
    for (int i = 0; i < static_cast<int>(pColunas.size()); ++i)
        linha << leitor->Value(i);
    while (leitor->Next()) {
    }
    return linha;
}

// A real column read back as the decimal text the database gave, so that 27.90 stays 27.90.
long double Real(const QVariant& pValor) {
    return std::strtold(pValor.toString().toUtf8().constData(), nullptr);
}

// The issuer's regime (CRT) of a company; the normal regime when none is recorded.
QString CrtDaEmpresa(int pIdEmpresa) {
    using Filter::Build::PropertyOf;
    const int id = pIdEmpresa > 0 ? pIdEmpresa : TQuorORM::SelectMin(TEmpresaVO::StaticClassInfo().TableName(), {});
    const std::optional<QVariantList> linha = LinhaPorId<TEmpresaVO>(id, {&PropertyOf(&TEmpresaVO::Crt)});
    const QString crt = linha ? linha->at(0).toString().trimmed() : QString();
    return crt.isEmpty() ? QStringLiteral("3") : crt;
}

// The issuer of a sale: its company, or the store's first when it names none.
std::unique_ptr<TEmpresaVO> EmpresaDaVenda(const TNfeCabecalhoVO& pVenda) {
    if (pVenda.EmpresaVO && pVenda.EmpresaVO->Id > 0)
        return CloneAs(*pVenda.EmpresaVO);
    const int id =
        pVenda.IdEmpresa > 0 ? pVenda.IdEmpresa : TQuorORM::SelectMin(TEmpresaVO::StaticClassInfo().TableName(), {});
    return TQuorORM::ConsultarUmObjeto<TEmpresaVO>(Filter::Build::c(&TEmpresaVO::Id) == id, false);
}

// Closes the stored sale: the sale's discount and expenses spread over its
// items, the totals summed from them, the payments checked against the total,
// the emission time taken from the issuer's clock, and, when the company signs
// invoices, the NFC-e made and kept. All of it in the caller's transaction: a
// step that fails leaves the sale open as it was.
void Encerrar(TNfeCabecalhoVO& pVenda, long double pDesconto, long double pDespesas) {
    std::vector<TNfeDetalheVO*> itens;
    std::vector<const TNfeDetalheVO*> somados;
    if (pVenda.ListaNfeDetalheVO)
        for (TNfeDetalheVO* item : *pVenda.ListaNfeDetalheVO) {
            itens.push_back(item);
            somados.push_back(item);
        }
    if (itens.empty())
        throw EQuorError(QStringLiteral("A NFC-e nº %1 não tem itens e não pode ser encerrada.").arg(pVenda.Numero));
    SaleMath::SpreadOverItems(itens, pDesconto, pDespesas);
    // The approximate taxes of each item on its final net value, as the DANFE prints them.
    const bool tabelaDeTributos = ApproximateTaxes::IsLoaded(TFDataModuleConexao::Exigir());
    for (TNfeDetalheVO* item : itens) {
        const int origem = item->NfeDetalheImpostoIcmsVO ? item->NfeDetalheImpostoIcmsVO->OrigemMercadoria : 0;
        const std::optional<ApproximateTaxes::TItemTaxes> tributos =
            tabelaDeTributos ? ApproximateTaxes::ForItem(item->Ncm, origem, SaleMath::NetValue(*item)) : std::nullopt;
        item->ValorTotalTributos = tributos ? tributos->Total : 0;
    }
    for (TNfeDetalheVO* item : itens) {
        TQuorORM::Alterar(*item);
        if (TNfeDetalheImpostoIcmsVO* icms = item->NfeDetalheImpostoIcmsVO.get(); icms && icms->Id > 0)
            TQuorORM::Alterar(*icms);
    }
    const SaleMath::TTotals totais = SaleMath::Totals(somados);
    TVendaController::ExigirAutorizacaoDesconto(pVenda.Id, totais.Discount, totais.Products,
                                                QStringLiteral("NFC-e nº %1").arg(pVenda.Numero));
    SaleMath::WriteTotals(pVenda, totais);

    std::vector<const TNfeFormaPagamentoVO*> pagamentos;
    if (pVenda.ListaNfeFormaPagamentoVO)
        for (const TNfeFormaPagamentoVO* pagamento : *pVenda.ListaNfeFormaPagamentoVO)
            pagamentos.push_back(pagamento);
    const long double pago = SaleMath::Paid(pagamentos);
    if (Money::ToCents(pago) < Money::ToCents(totais.Invoice))
        throw EQuorError(QStringLiteral("Rejeição 865: os pagamentos (%1) não cobrem o total da NFC-e nº %2 (%3)")
                             .arg(Money::Format(pago), pVenda.Numero, Money::Format(totais.Invoice)));
    pVenda.Troco = SaleMath::Change(pago, totais.Invoice);

    // The invoice's time is the issuer's wall clock now, not the till's; a
    // sale that crossed into another month gets the key of that month.
    const QString chave = pVenda.ChaveAcesso.trimmed() + pVenda.DigitoChaveAcesso.trimmed();
    int uf = AccessKey::IsValid(chave) ? AccessKey::Parse(chave).Uf : pVenda.UfEmitente;
    if (uf <= 0)
        if (const std::unique_ptr<TEmpresaVO> empresa = EmpresaDaVenda(pVenda))
            uf = empresa->CodigoIbgeUf;
    if (uf <= 0)
        throw EQuorError(QStringLiteral("A NFC-e nº %1 não tem a UF do emitente: informe o código IBGE da UF no "
                                        "cadastro da empresa")
                             .arg(pVenda.Numero));
    const QDateTime agora = IssuerClock::Now(uf);
    pVenda.DataHoraEmissao = DateTimeFromQDateTime(QDateTime(agora.date(), agora.time()));
    pVenda.DataHoraEntradaSaida = pVenda.DataHoraEmissao;
    if (AccessKey::IsValid(chave)) {
        TAccessKeyFields campos = AccessKey::Parse(chave);
        if (campos.Emission.year() != agora.date().year() || campos.Emission.month() != agora.date().month()) {
            campos.Emission = agora.date();
            pVenda.ChaveAcesso = AccessKey::Build43(campos);
            pVenda.DigitoChaveAcesso = QString::number(AccessKey::CheckDigit(pVenda.ChaveAcesso));
        }
    }
    pVenda.StatusNota = TVendaController::StatusNotaEncerrada;
    TQuorORM::Alterar(pVenda);
    if (NfeXml::TemCertificado(pVenda.Id))
        NfeXml::Gerar(pVenda.Id, TConfiguracaoDanfe::Ler(TVendaController::ArquivoConfiguracao()));
}

// The server's front lets only a supervisor's session call a supervisor's operation; a caller whose role is
// known is held to the same here, whichever front it came through. pWhat names the operation for the refusal.
void ExigirSupervisor(const QString& pWhat) {
    const TCallContext* contexto = TCallContext::Current();
    if (contexto && !RoleSuffices(contexto->CallerRole, TRole::Supervisor))
        throw EQuorError(QStringLiteral("%1 pede o login de um supervisor.").arg(pWhat));
}

}  // namespace VendaControllerAux

void TVendaController::ExigirVendaDoChamador(int pIdVenda) {
    const TCallContext* contexto = TCallContext::Current();
    if (contexto && !contexto->CallerHoldsSale(pIdVenda))
        throw EQuorError(QStringLiteral("A venda %1 não é deste caixa.").arg(pIdVenda));
}

void TVendaController::ExigirAutorizacaoDesconto(int pIdVenda, long double pDesconto, long double pBruto,
                                                 const QString& pOnde) {
    const TCallContext* contexto = TCallContext::Current();
    if (!contexto || RoleSuffices(contexto->CallerRole, TRole::Supervisor))
        return;
    const qint64 desconto = Money::ToCents(pDesconto);
    const qint64 limite = Money::ToCents(pBruto) * contexto->CashierDiscountLimitPercent / 100;
    if (desconto > limite && desconto > DescontoAprovado(pIdVenda))
        throw EQuorError(QStringLiteral("%1: o desconto de %2 passa do limite do operador (%3% de %4) e pede a "
                                        "autorização de um supervisor.")
                             .arg(pOnde, Money::Format(pDesconto))
                             .arg(contexto->CashierDiscountLimitPercent)
                             .arg(Money::Format(pBruto)));
}

std::unique_ptr<TNfeCabecalhoVO> TVendaController::VendaAberta(int pIdVenda) {
    std::unique_ptr<TNfeCabecalhoVO> venda =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(Filter::Build::c(&TNfeCabecalhoVO::Id) == pIdVenda, false);
    if (!venda)
        throw EQuorError(QStringLiteral("A venda %1 não foi encontrada.").arg(pIdVenda));
    ExigirVendaDoChamador(pIdVenda);
    if (venda->StatusNota >= StatusNotaEncerrada)
        throw EQuorError(
            QStringLiteral("A NFC-e nº %1 já foi encerrada e não aceita mais alterações.").arg(venda->Numero));
    return venda;
}

void TVendaController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    // Reading any sale by a filter is a report: the till reads its own sale by VendaCabecalho.
    WithQueries<TNfeCabecalhoVO>(builder, Access::SupervisorRead)
        .Method(QStringLiteral("VendaCabecalho"), &TVendaController::VendaCabecalho, Access::Read)
        .Method(QStringLiteral("VendaDetalhe"), &TVendaController::VendaDetalhe, Access::Read)
        .Method(QStringLiteral("Insere"), &TVendaController::Insere, Access::Till)
        .Method(QStringLiteral("InsereItem"), &TVendaController::InsereItem, Access::Till)
        .Method(QStringLiteral("Altera"), &TVendaController::Altera, Access::Till)
        .Method(QStringLiteral("CancelaVenda"), &TVendaController::CancelaVenda, Access::Till)
        .Method(QStringLiteral("CancelaNFe"), &TVendaController::CancelaNFe, Access::Supervisor)
        .Method(QStringLiteral("InutilizaNumeracao"), &TVendaController::InutilizaNumeracao, Access::Supervisor)
        .Method(QStringLiteral("SituacaoAutorizador"), &TVendaController::SituacaoAutorizador, Access::Read)
        .Method(QStringLiteral("CancelaItemVenda"), &TVendaController::CancelaItemVenda, Access::Till)
        .Method(QStringLiteral("DescontoItem"), &TVendaController::DescontoItem, Access::Till)
        .Method(QStringLiteral("AutorizaDesconto"), &TVendaController::AutorizaDesconto, Access::SupervisorApproval)
        .Method(QStringLiteral("CancelaNFeSupervisor"), &TVendaController::CancelaNFeSupervisor,
                Access::SupervisorApproval)
        .Method(QStringLiteral("RetomaVenda"), &TVendaController::RetomaVenda, Access::Till)
        .Method(QStringLiteral("GerarNFe"), &TVendaController::GerarNFe, Access::Read)
        .Method(QStringLiteral("GerarXml"), &TVendaController::GerarXml, Access::Read)
        .Register();
}

void TVendaController::VendaCabecalho(const QString& pFiltro) {
    std::unique_ptr<TNfeCabecalhoVO> venda = TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(pFiltro, true);
    if (venda)
        ExigirVendaDoChamador(venda->Id);
    TratarRetorno(std::unique_ptr<TVO>(std::move(venda)));
}

void TVendaController::VendaDetalhe(const QString& pFiltro) {
    std::unique_ptr<TNfeDetalheVO> item = TQuorORM::ConsultarUmObjeto<TNfeDetalheVO>(pFiltro, true);
    if (item)
        ExigirVendaDoChamador(item->IdNfeCabecalho);
    TratarRetorno(std::unique_ptr<TVO>(std::move(item)));
}

void TVendaController::Insere(TNfeCabecalhoVO* pObjeto) {
    VendaControllerAux::ConferirChave(*pObjeto);
    // A new sale is open and its id is the database's, whatever the caller sent.
    pObjeto->Id = 0;
    pObjeto->StatusNota = std::min(pObjeto->StatusNota, StatusNotaEncerrada - 1);
    if (pObjeto->NfeDestinatarioVO)
        pObjeto->NfeDestinatarioVO->Id = 0;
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
    using namespace VendaControllerAux;
    // The item's values and taxes are made here, by the sale's arithmetic,
    // whatever the caller computed: the invoice sums what is stored.
    using Filter::Build::PropertyOf;
    const std::optional<QVariantList> venda = LinhaPorId<TNfeCabecalhoVO>(
        pObjeto->IdNfeCabecalho, {&PropertyOf(&TNfeCabecalhoVO::StatusNota), &PropertyOf(&TNfeCabecalhoVO::IdEmpresa),
                                  &PropertyOf(&TNfeCabecalhoVO::Numero)});
    if (!venda)
        throw EQuorError(QStringLiteral("A venda %1 não foi encontrada.").arg(pObjeto->IdNfeCabecalho));
    ExigirVendaDoChamador(pObjeto->IdNfeCabecalho);
    if (venda->at(0).toInt() >= StatusNotaEncerrada)
        throw EQuorError(QStringLiteral("A NFC-e nº %1 já foi encerrada e não aceita mais alterações.")
                             .arg(venda->at(2).toString()));
    const QString crt = CrtDaEmpresa(venda->at(1).toInt());
    SaleMath::TIcmsSituation situacao;
    const TNfeDetalheImpostoIcmsVO* icms = pObjeto->NfeDetalheImpostoIcmsVO.get();
    const bool enviada = icms && (!icms->CstIcms.trimmed().isEmpty() || !icms->Csosn.trimmed().isEmpty());
    if (enviada)
        situacao = SaleMath::Normalized(crt, {icms->CstIcms, icms->Csosn, icms->AliquotaIcms}, pObjeto->NumeroItem);
    // A product's price is the catalogue's, kept to the cent as the till shows
    // it. A lower price is a discount on the item, and past the cashier's
    // limit it needs a supervisor; a higher one is refused.
    if (pObjeto->IdProduto > 0) {
        const std::optional<QVariantList> produto = LinhaPorId<TProdutoVO>(
            pObjeto->IdProduto, {&PropertyOf(&TProdutoVO::ValorVenda), &PropertyOf(&TProdutoVO::TotalizadorParcial),
                                 &PropertyOf(&TProdutoVO::AliquotaIcmsPaf)});
        if (!produto)
            throw EQuorError(
                QStringLiteral("Item %1: o produto %2 não existe.").arg(pObjeto->NumeroItem).arg(pObjeto->IdProduto));
        const long double catalogo = Money::Round(Real(produto->at(0)));
        const long double pedido = Money::Round(pObjeto->ValorUnitarioComercial);
        if (Money::ToCents(pedido) > Money::ToCents(catalogo))
            throw EQuorError(QStringLiteral("Item %1: o preço %2 passa do preço de cadastro, %3.")
                                 .arg(pObjeto->NumeroItem)
                                 .arg(Money::Format(pedido), Money::Format(catalogo)));
        pObjeto->ValorUnitarioComercial = catalogo;
        if (Money::ToCents(pedido) < Money::ToCents(catalogo) && pObjeto->QuantidadeComercial > 0)
            pObjeto->ValorDesconto = Money::Round(pObjeto->ValorDesconto) +
                                     Money::Times(pObjeto->QuantidadeComercial, catalogo) -
                                     Money::Times(pObjeto->QuantidadeComercial, pedido);
        if (!enviada)
            situacao = SaleMath::SituationForProduct(crt, produto->at(1).toString(), Real(produto->at(2)));
    } else if (!enviada) {
        throw EQuorError(QStringLiteral("Item %1: sem CST nem CSOSN de ICMS").arg(pObjeto->NumeroItem));
    }
    SaleMath::PriceItem(*pObjeto, situacao);
    ExigirAutorizacaoDesconto(pObjeto->IdNfeCabecalho, pObjeto->ValorDesconto, pObjeto->ValorBrutoProduto,
                              QStringLiteral("Item %1").arg(pObjeto->NumeroItem));
    // The ids are the database's, whatever the caller sent.
    pObjeto->Id = 0;
    if (pObjeto->NfeDetalheImpostoIcmsVO)
        pObjeto->NfeDetalheImpostoIcmsVO->Id = 0;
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
    if (pObjeto->StatusNota >= StatusNotaEncerrada)
        return Encerra(pObjeto);
    TTransacao transacao;
    // Only the caller's open sale, and only what a till settles while it
    // sells: who the customer and the seller are, the notes and the state
    // short of closing. Its number, key, issuer and totals are the server's.
    const std::unique_ptr<TNfeCabecalhoVO> gravada = VendaAberta(pObjeto->Id);
    gravada->IdCliente = pObjeto->IdCliente;
    gravada->IdVendedor = pObjeto->IdVendedor;
    gravada->InformacoesAddContribuinte = pObjeto->InformacoesAddContribuinte;
    gravada->StatusNota = pObjeto->StatusNota;
    TQuorORM::Alterar(*gravada);
    bool resultado = true;
    if (TNfeDestinatarioVO* destinatario = pObjeto->NfeDestinatarioVO.get()) {
        // The sale's own recipient row, whatever id the caller sent.
        const std::unique_ptr<TNfeDestinatarioVO> atual = TQuorORM::ConsultarUmObjeto<TNfeDestinatarioVO>(
            Filter::Build::c(&TNfeDestinatarioVO::IdNfeCabecalho) == gravada->Id, false);
        destinatario->IdNfeCabecalho = gravada->Id;
        destinatario->Id = atual ? atual->Id : 0;
        if (atual)
            resultado = TQuorORM::Alterar(*destinatario);
        else
            // Stored even without a CPF or CNPJ: the closed sale always has its recipient row.
            resultado = TQuorORM::Inserir(*destinatario) > 0;
    }
    transacao.Commit();
    // The flag also reaches RetornoBoolean, where a two-tier caller of a
    // "Boolean" call finds it, as a three-tier caller finds the server's answer.
    TratarRetorno(resultado);
    return resultado;
}

bool TVendaController::Encerra(TNfeCabecalhoVO* pObjeto) {
    // Made before the transaction: on some kinds a CREATE TABLE ends the transaction it runs in.
    NfeXml::CriarTabelaGuardadas(TFDataModuleConexao::Exigir());
    std::unique_ptr<TNfeCabecalhoVO> venda(
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(Filter::Build::c(&TNfeCabecalhoVO::Id) == pObjeto->Id, true));
    if (!venda)
        throw EQuorError(QStringLiteral("A venda %1 não foi encontrada.").arg(pObjeto->Id));
    ExigirVendaDoChamador(venda->Id);
    // Closing again what has closed changes nothing: a till that did not hear
    // the first answer sends the same closing once more.
    if (venda->StatusNota >= StatusNotaEncerrada) {
        TratarRetorno(true);
        return true;
    }
    TTransacao transacao;
    // What the caller may settle at the closing: the sale's discount and
    // expenses, and who the customer is. The rest is the stored sale's.
    if (TNfeDestinatarioVO* destinatario = pObjeto->NfeDestinatarioVO.get();
        destinatario && !destinatario->CpfCnpj.trimmed().isEmpty()) {
        destinatario->IdNfeCabecalho = venda->Id;
        if (venda->NfeDestinatarioVO && venda->NfeDestinatarioVO->Id > 0) {
            destinatario->Id = venda->NfeDestinatarioVO->Id;
            TQuorORM::Alterar(*destinatario);
        } else {
            destinatario->Id = 0;
            destinatario->Id = TQuorORM::Inserir(*destinatario);
        }
        venda->NfeDestinatarioVO = CloneAs(*destinatario);
    }
    venda->InformacoesAddContribuinte = pObjeto->InformacoesAddContribuinte;
    VendaControllerAux::Encerrar(*venda, pObjeto->ValorDesconto, pObjeto->ValorDespesasAcessorias);
    transacao.Commit();
    // The caller's copy shows the closing as stored (a till in two tiers reads it from there).
    TNfeCabecalhoVO& copia = *pObjeto;
    copia.ChaveAcesso = venda->ChaveAcesso;
    copia.DigitoChaveAcesso = venda->DigitoChaveAcesso;
    copia.DataHoraEmissao = venda->DataHoraEmissao;
    copia.DataHoraEntradaSaida = venda->DataHoraEntradaSaida;
    copia.StatusNota = venda->StatusNota;
    copia.Troco = venda->Troco;
    copia.ValorTotalProdutos = venda->ValorTotalProdutos;
    copia.ValorDesconto = venda->ValorDesconto;
    copia.ValorDespesasAcessorias = venda->ValorDespesasAcessorias;
    copia.ValorFrete = venda->ValorFrete;
    copia.ValorSeguro = venda->ValorSeguro;
    copia.BaseCalculoIcms = venda->BaseCalculoIcms;
    copia.ValorIcms = venda->ValorIcms;
    copia.ValorIcmsDesonerado = venda->ValorIcmsDesonerado;
    copia.ValorPis = venda->ValorPis;
    copia.ValorCofins = venda->ValorCofins;
    copia.ValorTotal = venda->ValorTotal;
    TratarRetorno(true);
    return true;
}

bool TVendaController::CancelaVenda(TNfeCabecalhoVO* pObjeto) {
    TTransacao transacao;
    // A sale in progress that the till gives up: only the caller's, only while
    // it is open (an issued invoice is cancelled by its own event), and only
    // its state and notes change. Values, items and payments stay the
    // server's: the payments are marked reversed, nothing else.
    if (pObjeto->StatusNota == StatusNotaEncerrada)
        throw EQuorError(QStringLiteral("Uma venda cancelada não é encerrada: o estado %1 é o do encerramento.")
                             .arg(StatusNotaEncerrada));
    const std::unique_ptr<TNfeCabecalhoVO> gravada = VendaAberta(pObjeto->Id);
    // Whatever state the caller sends: a cancellation never passes for an invoice's later state.
    gravada->StatusNota = StatusNota::Cancelada;
    gravada->InformacoesAddContribuinte = pObjeto->InformacoesAddContribuinte;
    bool resultado = TQuorORM::Alterar(*gravada);
    if (pObjeto->ListaNfeDetalheVO)
        for (TNfeDetalheVO* item : *pObjeto->ListaNfeDetalheVO) {
            std::unique_ptr<TNfeDetalheVO> guardado =
                TQuorORM::ConsultarUmObjeto<TNfeDetalheVO>(Filter::Build::c(&TNfeDetalheVO::Id) == item->Id, false);
            if (!guardado || guardado->IdNfeCabecalho != gravada->Id)
                throw EQuorError(QStringLiteral("O item %1 não é da venda %2.").arg(item->Id).arg(gravada->Id));
            guardado->InformacoesAdicionais = item->InformacoesAdicionais;
            resultado = TQuorORM::Alterar(*guardado);
        }
    if (pObjeto->ListaNfeFormaPagamentoVO)
        for (TNfeFormaPagamentoVO* pagamento : *pObjeto->ListaNfeFormaPagamentoVO) {
            std::unique_ptr<TNfeFormaPagamentoVO> guardado = TQuorORM::ConsultarUmObjeto<TNfeFormaPagamentoVO>(
                Filter::Build::c(&TNfeFormaPagamentoVO::Id) == pagamento->Id, false);
            if (!guardado || guardado->IdNfeCabecalho != gravada->Id)
                throw EQuorError(
                    QStringLiteral("O pagamento %1 não é da venda %2.").arg(pagamento->Id).arg(gravada->Id));
            pagamento->Estorno = QStringLiteral("S");
            guardado->Estorno = pagamento->Estorno;
            resultado = TQuorORM::Alterar(*guardado);
        }
    transacao.Commit();
    TratarRetorno(resultado);
    return resultado;
}

bool TVendaController::CancelaNFe(int pIdVenda, const QString& pJustificativa) {
    VendaControllerAux::ExigirSupervisor(QStringLiteral("O cancelamento de uma NFC-e autorizada"));
    const Cancellation::TOutcome resultado = Cancellation::Cancel(pIdVenda, pJustificativa, ArquivoConfiguracao());
    if (!resultado.Cancelled())
        throw EQuorError(resultado.Message);
    TratarRetorno(true);
    return true;
}

bool TVendaController::InutilizaNumeracao() {
    VendaControllerAux::ExigirSupervisor(QStringLiteral("A inutilização de números de NFC-e"));
    QStringList left;
    for (const Voiding::TOutcome& o : Voiding::VoidGaps(ArquivoConfiguracao())) {
        if (o.State == Voiding::TState::Voided)
            continue;
        left << QStringLiteral("série %1, nº %2 a %3: %4")
                    .arg(o.Range.Series)
                    .arg(o.Range.From)
                    .arg(o.Range.To)
                    .arg(o.CStat != 0 ? QStringLiteral("%1 %2").arg(o.CStat).arg(o.Reason) : o.Reason);
    }
    if (!left.isEmpty())
        throw EQuorError(QStringLiteral("Números não inutilizados: %1.").arg(left.join(QStringLiteral("; "))));
    TratarRetorno(true);
    return true;
}

std::unique_ptr<TSituacaoAutorizadorVO> TVendaController::SituacaoAutorizador() {
    const Contingency::TSituation situacao = Contingency::Situation();
    auto vo = std::make_unique<TSituacaoAutorizadorVO>();
    if (situacao.Link.Down) {
        vo->ForaDesde = QDateTime::fromMSecsSinceEpoch(situacao.Link.SinceMs, Qt::UTC).toString(Qt::ISODate);
        vo->Motivo = situacao.Link.Reason.left(400);
    }
    vo->Pendentes = situacao.Pending;
    vo->Rejeitadas = situacao.Rejected;
    return vo;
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
            VendaAberta(idVenda);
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

namespace VendaControllerAux {

// Who approved how much discount on which sale: one row per sale, the last
// approval standing. Made on first use, as the program's other own tables.
const QString kDescontosAprovados = QStringLiteral("QUOR_DESCONTO_APROVADO");

void CriarTabelaDescontos(TFDataModuleConexao& pConexao) {
    pConexao.CriarTabelaSeFaltar(
        kDescontosAprovados, QStringLiteral("ID_NFE_CABECALHO INTEGER NOT NULL PRIMARY KEY, ID_OPERADOR INTEGER NOT "
                                            "NULL, CENTAVOS BIGINT NOT NULL, APROVADO BIGINT NOT NULL"));
}

// Who approved the cancellation tried for a sale: one row per sale, the last approval standing.
const QString kCancelamentosAprovados = QStringLiteral("QUOR_CANCELAMENTO_APROVADO");

void CriarTabelaCancelamentos(TFDataModuleConexao& pConexao) {
    pConexao.CriarTabelaSeFaltar(
        kCancelamentosAprovados,
        QStringLiteral("ID_NFE_CABECALHO INTEGER NOT NULL PRIMARY KEY, ID_OPERADOR INTEGER NOT "
                       "NULL, APROVADO BIGINT NOT NULL"));
}

// The operator whose login and password these are, when a supervisor or the manager; nullptr otherwise.
std::unique_ptr<TNfceOperadorVO> Supervisor(const QString& pLogin, const QString& pSenha) {
    std::unique_ptr<TNfceOperadorVO> operador = TNfceOperadorController::Usuario(pLogin, pSenha);
    if (!operador || !RoleSuffices(RoleOfLevel(operador->NivelAutorizacao), TRole::Supervisor))
        return nullptr;
    return operador;
}

// The store's authorized NFC-e of that series and number, found by what the
// database holds and never by an id from the caller. A number is the store's
// once per series and model; the series is compared as a number, since a
// header may keep it as "1" or "001".
int NfceDaLoja(int pSerie, int pNumero) {
    using namespace Filter::Build;
    const std::unique_ptr<TObjectList<TNfeCabecalhoVO>> vendas = TQuorORM::ConsultarLista<TNfeCabecalhoVO>(
        c(&TNfeCabecalhoVO::CodigoModelo) == QStringLiteral("65") &&
            (c(&TNfeCabecalhoVO::Numero) == QString::number(pNumero).rightJustified(9, QLatin1Char('0')) ||
             c(&TNfeCabecalhoVO::Numero) == QString::number(pNumero)),
        QStringLiteral("-1"), false);
    std::vector<const TNfeCabecalhoVO*> achadas;
    for (const TNfeCabecalhoVO* venda : *vendas) {
        bool numerica = false;
        if (venda->Serie.trimmed().toInt(&numerica) == pSerie && numerica)
            achadas.push_back(venda);
    }
    if (achadas.empty())
        throw EQuorError(QStringLiteral("Não há NFC-e nº %1 da série %2 nesta loja.").arg(pNumero).arg(pSerie));
    if (achadas.size() > 1)
        throw EQuorError(QStringLiteral("Há mais de uma NFC-e nº %1 da série %2 nesta loja: o cancelamento não "
                                        "escolhe entre elas.")
                             .arg(pNumero)
                             .arg(pSerie));
    // Of this store: its key names the store's own issuer, as the authority will check.
    const TNfeCabecalhoVO& venda = *achadas.front();
    const QString chave = venda.ChaveAcesso.trimmed() + venda.DigitoChaveAcesso.trimmed();
    const std::unique_ptr<TEmpresaVO> empresa = EmpresaDaVenda(venda);
    static const QRegularExpression pontuacao(QStringLiteral("[^0-9A-Za-z]"));
    if (!AccessKey::IsValid(chave) || !empresa ||
        AccessKey::Parse(chave).Cnpj != QString(empresa->Cnpj).remove(pontuacao).toUpper())
        throw EQuorError(QStringLiteral("A NFC-e nº %1 da série %2 não é uma NFC-e emitida por esta loja.")
                             .arg(pNumero)
                             .arg(pSerie));
    return venda.Id;
}

// The sale in progress of the caller, which must be open and its own.
int VendaEmAndamentoDoChamador(const QString& pOQue) {
    const TCallContext* contexto = TCallContext::Current();
    const int idVenda = contexto ? contexto->CurrentSaleId() : 0;
    if (idVenda <= 0)
        throw EQuorError(QStringLiteral("Não há venda em andamento para %1.").arg(pOQue));
    TVendaController::VendaAberta(idVenda);
    return idVenda;
}

}  // namespace VendaControllerAux

void TVendaController::DescontoItem(int pNumeroItem, int pCentavos) {
    using namespace VendaControllerAux;
    using namespace Filter::Build;
    if (pCentavos < 0)
        throw EQuorError(QStringLiteral("O desconto não pode ser negativo."));
    std::unique_ptr<TNfeDetalheVO> item;
    {
        TTransacao transacao;
        const int idVenda = VendaEmAndamentoDoChamador(QStringLiteral("dar desconto"));
        item = TQuorORM::ConsultarUmObjeto<TNfeDetalheVO>(
            c(&TNfeDetalheVO::NumeroItem) == pNumeroItem && c(&TNfeDetalheVO::IdNfeCabecalho) == idVenda, true);
        if (!item)
            throw EQuorError(QStringLiteral("A venda não tem o item %1.").arg(pNumeroItem));
        const long double desconto = Money::FromCents(pCentavos);
        if (pCentavos >= Money::ToCents(Money::Times(item->QuantidadeComercial, item->ValorUnitarioComercial)))
            throw EQuorError(QStringLiteral("Item %1: o desconto de %2 alcança o valor do item.")
                                 .arg(pNumeroItem)
                                 .arg(Money::Format(desconto)));
        item->ValorDesconto = desconto;
        SaleMath::PriceItem(*item, SaleMath::SituationOf(*item));
        ExigirAutorizacaoDesconto(idVenda, item->ValorDesconto, item->ValorBrutoProduto,
                                  QStringLiteral("Item %1").arg(pNumeroItem));
        TQuorORM::Alterar(*item);
        if (TNfeDetalheImpostoIcmsVO* icms = item->NfeDetalheImpostoIcmsVO.get(); icms && icms->Id > 0)
            TQuorORM::Alterar(*icms);
        transacao.Commit();
    }
    TratarRetorno(std::unique_ptr<TVO>(
        TQuorORM::ConsultarUmObjeto<TNfeDetalheVO>(Filter::Build::c(&TNfeDetalheVO::Id) == item->Id, true)));
}

bool TVendaController::AutorizaDesconto(const QString& pLogin, const QString& pSenha, int pCentavos) {
    using namespace VendaControllerAux;
    if (pCentavos <= 0)
        throw EQuorError(QStringLiteral("Informe o desconto que o supervisor aprova."));
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    // Made before the transaction: on some kinds a CREATE TABLE ends the transaction it runs in.
    CriarTabelaDescontos(conexao);
    const std::unique_ptr<TNfceOperadorVO> supervisor = Supervisor(pLogin, pSenha);
    const bool aprovado = supervisor != nullptr;
    if (aprovado) {
        TTransacao transacao;
        const int idVenda = VendaEmAndamentoDoChamador(QStringLiteral("aprovar desconto"));
        TQuorORM::ComandoSQLOuErro(QStringLiteral("DELETE FROM %1 WHERE ID_NFE_CABECALHO = ?").arg(kDescontosAprovados),
                                   {idVenda});
        TQuorORM::ComandoSQLOuErro(QStringLiteral("INSERT INTO %1 (ID_NFE_CABECALHO, ID_OPERADOR, CENTAVOS, APROVADO) "
                                                  "VALUES (?, ?, ?, ?)")
                                       .arg(kDescontosAprovados),
                                   {idVenda, supervisor->Id, qint64(pCentavos), QDateTime::currentMSecsSinceEpoch()});
        transacao.Commit();
    }
    TratarRetorno(aprovado);
    return aprovado;
}

bool TVendaController::CancelaNFeSupervisor(const QString& pLogin, const QString& pSenha, int pSerie, int pNumero,
                                            const QString& pJustificativa) {
    using namespace VendaControllerAux;
    // What can be checked without the password is checked first: a call that could cancel nothing tells a
    // guesser nothing of the password either.
    const QString justificativa = Cancellation::Justification(pJustificativa);
    if (pSerie < 0 || pSerie > 999 || pNumero <= 0 || pNumero > 999999999)
        throw EQuorError(QStringLiteral("Informe o número (1 a 999999999) e a série (0 a 999) da NFC-e a cancelar."));
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    // Made before any transaction: on some kinds a CREATE TABLE ends the transaction it runs in.
    CriarTabelaCancelamentos(conexao);
    const std::unique_ptr<TNfceOperadorVO> supervisor = Supervisor(pLogin, pSenha);
    if (!supervisor) {
        TratarRetorno(false);
        return false;
    }
    // Any till's sale of the store, not only the caller's: the supervisor who approves answers for it, as a
    // supervisor's own CancelaNFe does. The sale is found here by its series and number.
    const int idVenda = NfceDaLoja(pSerie, pNumero);
    const Cancellation::TOutcome resultado = Cancellation::Cancel(idVenda, justificativa, ArquivoConfiguracao());
    // The event went to the authority, or was left to be settled: who approved it is kept with it.
    {
        TTransacao transacao;
        TQuorORM::ComandoSQLOuErro(
            QStringLiteral("DELETE FROM %1 WHERE ID_NFE_CABECALHO = ?").arg(kCancelamentosAprovados), {idVenda});
        TQuorORM::ComandoSQLOuErro(
            QStringLiteral("INSERT INTO %1 (ID_NFE_CABECALHO, ID_OPERADOR, APROVADO) VALUES (?, ?, ?)")
                .arg(kCancelamentosAprovados),
            {idVenda, supervisor->Id, QDateTime::currentMSecsSinceEpoch()});
        transacao.Commit();
    }
    if (!resultado.Cancelled())
        throw EQuorError(resultado.Message);
    TratarRetorno(true);
    return true;
}

qint64 TVendaController::DescontoAprovado(int pIdVenda) {
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    if (!conexao.TabelaExiste(VendaControllerAux::kDescontosAprovados))
        return 0;
    QSqlQuery consulta(conexao.getConexao());
    consulta.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT CENTAVOS FROM %1 WHERE ID_NFE_CABECALHO = ?")
                            .arg(VendaControllerAux::kDescontosAprovados);
    if (!consulta.prepare(sql))
        FalhaComando(consulta.lastError().text(), sql);
    consulta.addBindValue(pIdVenda);
    if (!consulta.exec())
        FalhaComando(consulta.lastError().text(), sql);
    return consulta.next() ? consulta.value(0).toLongLong() : 0;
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
    NfeXml::Gerar(idVenda, TConfiguracaoDanfe::Ler(ArquivoConfiguracao()));
    ExigirAutorizacao(idVenda);
    return *NfeXml::Guardada(idVenda);
}

void TVendaController::ExigirAutorizacao(int pIdVenda) {
    // An invoice issued offline waits for the transmitter; its DANFE goes out as it is.
    if (const std::optional<Authorization::TRecord> registro = Authorization::Read(pIdVenda);
        registro && Contingency::IsOffline(registro->Key))
        return;
    const QString configuracao = ArquivoConfiguracao();
    const Contingency::TLink ligacao = Contingency::Link();
    Authorization::TOutcome resultado;
    if (ligacao.Down) {
        // Known to be down: the customer does not wait for another time-out.
        resultado.Record.State = Authorization::TState::Pending;
        resultado.Record.Reason = ligacao.Reason;
    } else {
        resultado = Authorization::Authorize(pIdVenda, configuracao);
        // Sent and not answered: before anything is issued offline, the authority is asked what it made of it.
        if (resultado.Record.State == Authorization::TState::Sent)
            resultado = Authorization::Authorize(pIdVenda, configuracao);
    }
    const Authorization::TState estado = resultado.Record.State;
    if (!resultado.NothingMaySend &&
        (estado == Authorization::TState::Pending || estado == Authorization::TState::Sending ||
         estado == Authorization::TState::Sent)) {
        Contingency::MarkDown(resultado.Record.Reason);
        Contingency::IssueOffline(pIdVenda, resultado.Record.Reason, TConfiguracaoDanfe::Ler(configuracao), [] {
            const std::unique_ptr<TNfeNumeroVO> numeracao = TNfeNumeroController::ConsultaObjeto(QStringLiteral("1=1"));
            if (!numeracao)
                throw EQuorError(QStringLiteral("Não foi possível obter um número para a NFC-e em contingência."));
            return Contingency::TNumber{numeracao->Numero, numeracao->Serie};
        });
        return;
    }
    if (!resultado.Authorized()) {
        const std::unique_ptr<TNfeCabecalhoVO> venda(
            TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(Filter::Build::c(&TNfeCabecalhoVO::Id) == pIdVenda, false));
        throw EQuorError(QStringLiteral("NFC-e nº %1: %2")
                             .arg(venda ? venda->Numero : QString::number(pIdVenda), resultado.Message));
    }
}

QByteArray TVendaController::GerarNFePdf() {
    const int idVenda = VendaDoDanfe();
    if (idVenda <= 0)
        throw EQuorError(QStringLiteral("Nenhuma venda para gerar o DANFE"));
    // The DANFE is the printed form of the invoice: of a sale that is still
    // open it would show items and payments that may yet change.
    const std::unique_ptr<TNfeCabecalhoVO> venda(
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(Filter::Build::c(&TNfeCabecalhoVO::Id) == idVenda, false));
    if (venda && venda->StatusNota < StatusNotaEncerrada)
        throw EQuorError(QStringLiteral("O DANFE da NFC-e nº %1 só é emitido depois que a venda é encerrada e paga")
                             .arg(venda->Numero));
    const TConfiguracaoDanfe configuracao = TConfiguracaoDanfe::Ler(ArquivoConfiguracao());
    // The DANFE is printed only for an invoice that the authority authorized: it carries the protocol.
    if (NfeXml::TemCertificado(idVenda)) {
        NfeXml::Gerar(idVenda, configuracao);
        ExigirAutorizacao(idVenda);
    }
    return TDanfeNfce::GerarPdf(idVenda, configuracao);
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
