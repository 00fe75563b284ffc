/*
 * Drives one NFC-e sale at the till against the server through TController calls. Start numbers
 * and stores a header; Enter parses the entry field into codes, multipliers, scale labels or a
 * pending weight. Items, discounts and payments are each recorded on the server first and mirrored
 * into the session's current header only when it answers. Close sends the header alone and Danfe
 * fetches and keeps the PDF. State derives from the session's header and m_closed; an unconfirmed
 * closing waits in m_pendingClosing, and the open sale is registered in the till's settings file
 * for Resume.
 */
#include "sale/Sale.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <cmath>

#include "controller/CallContext.h"
#include "controller/Controller.h"
#include "controller/ErrorBox.h"
#include "controller/VendaController.h"
#include "fiscal/AccessKey.h"
#include "fiscal/Cancellation.h"
#include "fiscal/Identifiers.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/Money.h"
#include "fiscal/StatusNota.h"
#include "model/NfeNumeroVO.h"
#include "persistence/FilterBuilder.h"
#include "sale/KeptDanfes.h"
#include "session/SessaoUsuario.h"
#include "util/DataHora.h"
#include "util/QuorError.h"

// Named after the module: the library is built in unity batches.
namespace SaleAux {

// Controller names and verbs passed to ExecutarMetodo; kObjeto calls are read back with
// TakeReturnedAs, kBoolean calls with RetornoBoolean.
const QString kVenda = QStringLiteral("VendaController.TVendaController");
const QString kNumero = QStringLiteral("NfeNumeroController.TNfeNumeroController");
const QString kProduto = QStringLiteral("ProdutoController.TProdutoController");
const QString kFormaPagamento = QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController");
const QString kGet = QStringLiteral("GET");
const QString kPut = QStringLiteral("PUT");
const QString kPost = QStringLiteral("POST");
const QString kObjeto = QStringLiteral("Objeto");
const QString kBoolean = QStringLiteral("Boolean");

template <class T>
std::unique_ptr<T> TakeReturnedAs() {
    // Takes the object the last call returned; when it is not a T, it is destroyed with this local
    // pointer and null is returned.
    std::unique_ptr<TVO> object = TController::TakeObjetoRetorno();
    if (!object || !dynamic_cast<T*>(object.get()))
        return nullptr;
    // Released only after the type check, so ownership moves without a copy.
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

template <class T>
void EnsureList(std::unique_ptr<TObjectList<T>>& pList) {
    // Gives a null list an empty one, so that callers can count and add without checking for null.
    if (!pList)
        pList = std::make_unique<TObjectList<T>>();
}

// The closing that goes to the server: the header alone. The server reads the
// stored items and payments itself; sending them again would only cost time.
std::unique_ptr<TNfeCabecalhoVO> ClosingOf(const TNfeCabecalhoVO& pHeader) {
    // The lists are cleared on the clone only; the header in the session keeps its items and
    // payments.
    std::unique_ptr<TNfeCabecalhoVO> closing = CloneAs(pHeader);
    if (closing->ListaNfeDetalheVO)
        closing->ListaNfeDetalheVO->Clear();
    if (closing->ListaNfeFormaPagamentoVO)
        closing->ListaNfeFormaPagamentoVO->Clear();
    closing->StatusNota = TVendaController::StatusNotaEncerrada;
    return closing;
}

}  // namespace SaleAux

TSale::TSale(TSessaoUsuario& pSession) : m_session(pSession) {}

TSale::~TSale() = default;

TNfeCabecalhoVO* TSale::Current() const {
    return m_session.VendaAtual();
}

// None without a header or with one the server has not stored (Id <= 0); Closed once Close
// succeeded (m_closed) or the status has reached StatusNotaEncerrada; Open otherwise.
TSale::TState TSale::State() const {
    const TNfeCabecalhoVO* header = Current();
    if (!header || header->Id <= 0)
        return TState::None;
    if (m_closed || header->StatusNota >= TVendaController::StatusNotaEncerrada)
        return TState::Closed;
    return TState::Open;
}

const TNfeCabecalhoVO* TSale::Header() const {
    return State() == TState::None ? nullptr : Current();
}

std::vector<const TNfeDetalheVO*> TSale::Items() const {
    std::vector<const TNfeDetalheVO*> items;
    // The pointers point into the session header's list and are invalid once the current sale is
    // replaced or released.
    if (const TNfeCabecalhoVO* header = Header(); header && header->ListaNfeDetalheVO)
        for (const TNfeDetalheVO* item : *header->ListaNfeDetalheVO)
            items.push_back(item);
    return items;
}

const TNfeDetalheVO* TSale::LastItem() const {
    // m_lastItem is reached only through Header(), so it reports nothing while no sale is stored.
    return Header() ? m_lastItem : nullptr;
}

std::vector<const TNfeFormaPagamentoVO*> TSale::Payments() const {
    std::vector<const TNfeFormaPagamentoVO*> payments;
    if (const TNfeCabecalhoVO* header = Header(); header && header->ListaNfeFormaPagamentoVO)
        for (const TNfeFormaPagamentoVO* payment : *header->ListaNfeFormaPagamentoVO)
            payments.push_back(payment);
    return payments;
}

long double TSale::ItemDiscounts() const {
    // Summed in whole cents, so the total is the sum of each item's rounded discount, not of the
    // raw long doubles.
    qint64 cents = 0;
    for (const TNfeDetalheVO* item : Items())
        cents += Money::ToCents(item->ValorDesconto);
    return Money::FromCents(cents);
}

namespace SaleAux {

long double ItemExpenses(const std::vector<const TNfeDetalheVO*>& pItems) {
    qint64 cents = 0;
    for (const TNfeDetalheVO* item : pItems)
        cents += Money::ToCents(item->ValorOutrasDespesas);
    return Money::FromCents(cents);
}

}  // namespace SaleAux

std::vector<const TNfeFormaPagamentoVO*> TSale::ActivePayments() const {
    std::vector<const TNfeFormaPagamentoVO*> active;
    for (const TNfeFormaPagamentoVO* payment : Payments())
        if (payment->Estorno.trimmed() != QLatin1String("S"))
            active.push_back(payment);
    return active;
}

// Clears all that belongs to one sale: numbering, the sale's discount and expenses, voided items,
// the supervisor's ceiling and the pending entry. Start, Release and Resume run it.
void TSale::ResetCounters() {
    m_itemCounter = 0;
    m_lastItem = nullptr;
    m_discount = 0;
    m_expenses = 0;
    m_voided.clear();
    m_approvedDiscount = 0;
    ClearEntry();
}

void TSale::ClearEntry() {
    m_pendingQuantity = 0;
    m_awaitingWeight.reset();
}

// m_prepared and m_pendingClosing outlive this: a prepared header and an unconfirmed closing stay
// for the next sale.
void TSale::Release() {
    m_session.LiberaVendaAtual();
    m_session.SetStatusCaixa(scAberto);
    m_closed = false;
    ResetCounters();
}

TSaleResult TSale::ResendPendingClosing() {
    // Nothing to resend is success, so Start goes on at once.
    if (!m_pendingClosing)
        return TSaleResult::Done();
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("Altera"), {m_pendingClosing.get()}, SaleAux::kPost,
                                SaleAux::kBoolean);
    // Until the server accepts the kept closing, Start refuses to begin another sale; on success
    // the sale registered in the settings file is forgotten too.
    if (TController::RetornoBoolean()) {
        m_pendingClosing.reset();
        ForgetKept();
        return TSaleResult::Done();
    }
    return TSaleResult::Refused(QStringLiteral("A NFC-e nº %1, já encerrada, ainda não foi gravada no servidor, e "
                                               "uma nova venda só começa depois dela. Verifique a conexão e toque "
                                               "em \"+ Item\" de novo.")
                                    .arg(m_pendingClosing->Numero));
}

// Builds the next header locally: asks the numbering controller for number and series, builds the
// access key from the issuer's clock, and fills m_prepared. Nothing is stored on the server here.
TSaleResult TSale::PrepareHeader() {
    const TNfceConfiguracaoVO* configuracao = m_session.Configuracao();
    if (!configuracao || !configuracao->EmpresaVO || configuracao->EmpresaVO->Id == 0 || !m_session.Movimento())
        return TSaleResult::Refused(QStringLiteral("A configuração deste caixa, a empresa emitente ou o movimento "
                                                   "aberto não foram carregados, e sem eles não é possível vender."));
    const std::unique_ptr<TNfeNumeroVO> numeracao = TController::BuscarObjetoAs<TNfeNumeroVO>(
        SaleAux::kNumero, QStringLiteral("ConsultaObjeto"), {QStringLiteral("1=1")}, SaleAux::kPost);
    if (!numeracao)
        return TSaleResult::Refused(QStringLiteral("Não foi possível obter o número da próxima NFC-e. "
                                                   "Nada foi incluído; toque em \"+ Item\" de novo."));
    const TEmpresaVO& empresa = *configuracao->EmpresaVO;
    const int numero = numeracao->Numero;
    auto venda = std::make_unique<TNfeCabecalhoVO>();
    try {
        // The key's emission date and the header's DataHoraEmissao both come from this one reading
        // of the issuer's clock, so they agree.
        const QDateTime agora = IssuerClock::Now(empresa.CodigoIbgeUf);
        TAccessKeyFields campos;
        campos.Uf = empresa.CodigoIbgeUf;
        campos.Emission = agora.date();
        campos.Cnpj = empresa.Cnpj;
        campos.Model = 65;
        campos.Series = numeracao->Serie.toInt();
        campos.Number = numero;
        campos.EmissionType = 1;
        campos.NumericCode = AccessKey::RandomNumericCode(numero);
        venda->ChaveAcesso = AccessKey::Build43(campos);
        // The check digit is stored apart from the 43-digit key; Danfe joins them into the
        // 44-character key that names the kept PDF.
        venda->DigitoChaveAcesso = QString::number(AccessKey::CheckDigit(venda->ChaveAcesso));
        venda->CodigoNumerico = campos.NumericCode;
        // The issuer's wall clock, as the database keeps it.
        venda->DataHoraEmissao = DateTimeFromQDateTime(QDateTime(agora.date(), agora.time()));
    } catch (const EQuorError& erro) {
        return TSaleResult::Refused(
            QStringLiteral("A chave de acesso da NFC-e nº %1 não pôde ser montada: %2. Avise o responsável pelo "
                           "sistema.")
                .arg(numero)
                .arg(erro.Message()));
    }
    venda->DataHoraEntradaSaida = venda->DataHoraEmissao;
    venda->UfEmitente = empresa.CodigoIbgeUf;
    venda->NaturezaOperacao = QStringLiteral("VENDA");
    venda->CodigoModelo = QStringLiteral("65");
    venda->Serie = numeracao->Serie;
    // Zero-padded to nine digits, e.g. 123 becomes "000000123".
    venda->Numero = QString::number(numero).rightJustified(9, QLatin1Char('0'));
    venda->TipoOperacao = 1;
    venda->CodigoMunicipio = empresa.CodigoIbgeCidade;
    venda->FormatoImpressaoDanfe = 4;
    venda->TipoEmissao = 1;
    venda->IdEmpresa = empresa.Id;
    venda->Ambiente = 2;
    venda->FinalidadeEmissao = 1;
    venda->ProcessoEmissao = 1;
    venda->VersaoProcessoEmissao = QStringLiteral("2");
    venda->ConsumidorPresenca = QStringLiteral("1");
    venda->IdNfceMovimento = m_session.Movimento()->Id;
    m_prepared = std::move(venda);
    return TSaleResult::Done();
}

TSaleResult TSale::Start() {
    if (State() == TState::Open)
        return TSaleResult::Refused(
            QStringLiteral("A NFC-e nº %1 ainda está em andamento: encerre-a antes de começar outra venda.")
                .arg(Current()->Numero));
    // A closed sale whose DANFE was not asked for is done with all the same.
    if (State() == TState::Closed)
        Release();
    // A closing left unconfirmed is sent first; its refusal stops the new sale.
    if (TSaleResult reenvio = ResendPendingClosing(); !reenvio)
        return reenvio;
    // A header already prepared is used as it is; otherwise one is prepared now.
    if (!m_prepared)
        if (TSaleResult cabecalho = PrepareHeader(); !cabecalho)
            return cabecalho;
    // Taken out of m_prepared before the insert, so a failed insert leaves nothing to reuse and
    // the next try prepares a new number.
    const std::unique_ptr<TNfeCabecalhoVO> venda = std::move(m_prepared);
    ResetCounters();
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("Insere"), {venda.get()}, SaleAux::kPut,
                                SaleAux::kObjeto);
    std::unique_ptr<TNfeCabecalhoVO> armazenada = SaleAux::TakeReturnedAs<TNfeCabecalhoVO>();
    // An Id of 0 means the server stored nothing.
    if (!armazenada || armazenada->Id == 0) {
        // No stored header, no sale: the next try starts over with a new number.
        Release();
        return TSaleResult::Refused(QStringLiteral("A venda não foi registrada, e o item não foi incluído. "
                                                   "Verifique a conexão e toque em \"+ Item\" de novo."));
    }
    // The stored header may come back without lists; SellItem and AddPayment add to them.
    SaleAux::EnsureList(armazenada->ListaNfeDetalheVO);
    SaleAux::EnsureList(armazenada->ListaNfeFormaPagamentoVO);
    m_session.SetVendaAtual(std::move(armazenada));
    m_session.SetStatusCaixa(scVendaEmAndamento);
    m_closed = false;
    UpdateTotals();
    // Totals are written before the sale is registered in the settings file for a later Resume.
    Keep();
    return TSaleResult::Done();
}

// ---- The entry field ----------------------------------------------------------

void TSale::ReadTillSettings(const QString& pSettingsFile) {
    // The scale label rules are read even without a file; only the discount limit needs one, and
    // without it the limit keeps its current value.
    m_scaleLabels = TillEntry::TScaleLabels::FromSettings(pSettingsFile);
    if (pSettingsFile.isEmpty())
        return;
    const QSettings settings(pSettingsFile, QSettings::IniFormat);
    // Defaults to 10 and is clamped to 0..100, e.g. 150 becomes 100 and -5 becomes 0.
    m_discountLimitPercent = std::clamp(settings.value(QStringLiteral("PDV/LimiteDesconto"), 10).toInt(), 0, 100);
}

bool TSale::SoldInFractions(const TProdutoVO& pProduct) {
    const TUnidadeProdutoVO* unidade = pProduct.UnidadeProdutoVO.get();
    // Trimmed and case-insensitive; a product without a unit is sold by the unit.
    return unidade && (unidade->Sigla.trimmed().compare(QLatin1String("KG"), Qt::CaseInsensitive) == 0 ||
                       unidade->PodeFracionar.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0);
}

TSaleResult TSale::Enter(const QString& pText) {
    // While a product waits for its weight, the next entry is read as that weight, whatever its
    // form.
    if (m_awaitingWeight) {
        // The product read waits for its weight: this entry is the weight, in kilograms.
        const long double peso = TillEntry::ParseQuantity(pText);
        // An entry that gives no positive weight is refused and the product keeps waiting, since
        // it is moved out only below.
        if (peso <= 0)
            return TSaleResult::Refused(
                QStringLiteral("Informe o peso de %1 em kg, por exemplo 0,350.").arg(m_awaitingWeight->Nome.trimmed()));
        const std::unique_ptr<TProdutoVO> produto = std::move(m_awaitingWeight);
        return AddItem(*produto, peso);
    }
    const TillEntry::TEntry entrada = TillEntry::Parse(pText, m_scaleLabels);
    switch (entrada.Kind) {
    case TillEntry::TEntry::TKind::Empty:
        return TSaleResult::Refused(QStringLiteral("Leia o código de barras ou digite o código do produto."));
    case TillEntry::TEntry::TKind::Invalid:
        return TSaleResult::Refused(entrada.Error);
    case TillEntry::TEntry::TKind::Multiplier:
        // The quantity is only held; the next code entered uses it.
        m_pendingQuantity = entrada.Quantity;
        return TSaleResult::Done();
    case TillEntry::TEntry::TKind::ScaleLabel:
        // A scale label carries its own quantity, so a held multiplier is dropped.
        m_pendingQuantity = 0;
        return AddScaleLabel(entrada);
    case TillEntry::TEntry::TKind::Code:
        break;
    }
    // A quantity in the entry itself wins over a held multiplier; 0 means neither, leaving
    // AddByCode to wait for a weight or sell one unit.
    const long double quantidade = entrada.Quantity > 0 ? entrada.Quantity : m_pendingQuantity;
    m_pendingQuantity = 0;
    return AddByCode(entrada.Code, quantidade);
}

TSaleResult TSale::AddByCode(const QString& pCode, long double pQuantity) {
    // A new code drops any product still waiting for its weight.
    m_awaitingWeight.reset();
    std::unique_ptr<TProdutoVO> produto = TController::BuscarObjetoAs<TProdutoVO>(
        SaleAux::kProduto, QStringLiteral("ConsultaPorCodigo"), {pCode.trimmed()}, SaleAux::kGet);
    if (!produto || produto->Id <= 0)
        return TSaleResult::Refused(QStringLiteral("Código %1 não encontrado.").arg(pCode.trimmed()));
    // With no quantity, a product sold in fractions waits for its weight and nothing is sold yet;
    // any other product sells one unit.
    if (pQuantity <= 0 && SoldInFractions(*produto)) {
        m_awaitingWeight = std::move(produto);
        return TSaleResult::Done();
    }
    return AddItem(*produto, pQuantity > 0 ? pQuantity : 1);
}

TSaleResult TSale::AddScaleLabel(const TillEntry::TEntry& pEntry) {
    const std::unique_ptr<TProdutoVO> produto = TController::BuscarObjetoAs<TProdutoVO>(
        SaleAux::kProduto, QStringLiteral("ConsultaPorBalanca"), {pEntry.ScaleCode}, SaleAux::kGet);
    if (!produto || produto->Id <= 0)
        return TSaleResult::Refused(QStringLiteral("A etiqueta %1 é do código de balança %2, que não está no cadastro.")
                                        .arg(pEntry.Code)
                                        .arg(pEntry.ScaleCode));
    if (m_scaleLabels.Value == TillEntry::TScaleLabels::TValue::Weight)
        return AddItem(*produto, static_cast<long double>(pEntry.LabelValue) / 1000);
    // A label with the price: the quantity in thousandths whose value is the
    // label's price to the cent, when one is (the nearest otherwise).
    const qint64 unitario = Money::ToCents(produto->ValorVenda);
    if (unitario <= 0)
        return TSaleResult::Refused(QStringLiteral("%1 não tem preço no cadastro.").arg(produto->Nome.trimmed()));
    // Nearest thousandths by integer rounding, e.g. a 700-cent label on a 2000-cent price: (700000
    // + 1000) / 2000 = 350, and 0.350 × 20.00 = 7.00 matches the label.
    const qint64 aproximada = (pEntry.LabelValue * 1000 + unitario / 2) / unitario;
    qint64 milesimos = aproximada;
    // The nearest is tried first, then one below, then one above; the first whose priced value in
    // cents equals the label wins, and without a match the nearest stays.
    for (const qint64 tentativa : {aproximada, aproximada - 1, aproximada + 1})
        if (tentativa > 0 && Money::ToCents(Money::Times(static_cast<long double>(tentativa) / 1000,
                                                         produto->ValorVenda)) == pEntry.LabelValue) {
            milesimos = tentativa;
            break;
        }
    // Zero when the label's value is under half the price of one thousandth, e.g. a label of 0.
    if (milesimos <= 0)
        return TSaleResult::Refused(QStringLiteral("A etiqueta %1 traz um preço abaixo de um grama de %2.")
                                        .arg(pEntry.Code, produto->Nome.trimmed()));
    return AddItem(*produto, static_cast<long double>(milesimos) / 1000);
}

TSaleResult TSale::AddItem(int pProductId, long double pQuantity) {
    // The sale is started, and numbered, before the product is looked up by ConsultaPorTipo.
    if (State() != TState::Open)
        if (TSaleResult inicio = Start(); !inicio)
            return inicio;
    const std::unique_ptr<TProdutoVO> produto = TController::BuscarObjetoAs<TProdutoVO>(
        SaleAux::kProduto, QStringLiteral("ConsultaPorTipo"), {QString::number(pProductId)}, SaleAux::kGet);
    if (!produto)
        return TSaleResult::Refused(QStringLiteral("O produto escolhido não foi encontrado no cadastro. "
                                                   "Nada foi incluído na venda."));
    return AddItem(*produto, pQuantity);
}

TSaleResult TSale::AddItem(const TProdutoVO& pProduct, long double pQuantity) {
    // Checked before a sale starts: a wrong quantity takes no number.
    if (!SoldInFractions(pProduct) && pQuantity != std::floor(pQuantity))
        return TSaleResult::Refused(
            QStringLiteral("%1 é vendido por unidade: a quantidade deve ser inteira.").arg(pProduct.Nome.trimmed()));
    // Start runs only without an open sale; a Closed sale is released inside it.
    if (State() != TState::Open)
        if (TSaleResult inicio = Start(); !inicio)
            return inicio;
    std::unique_ptr<TNfeDetalheVO> item;
    try {
        // ComposeItem reports a missing sale or configuration as EQuorError, which becomes a
        // refusal naming the product.
        item = ComposeItem(pProduct, pQuantity);
    } catch (const EQuorError& erro) {
        return TSaleResult::Refused(QStringLiteral("%1 não entrou na venda: %2").arg(pProduct.Nome, erro.Message()));
    }
    return SellItem(std::move(item));
}

std::unique_ptr<TNfeDetalheVO> TSale::ComposeItem(const TProdutoVO& pProduct, long double pQuantity) {
    const TNfeCabecalhoVO* venda = Header();
    const TNfceConfiguracaoVO* configuracao = m_session.Configuracao();
    if (!venda || !configuracao || !configuracao->EmpresaVO)
        throw EQuorError(QStringLiteral("não há venda em andamento"));
    auto item = std::make_unique<TNfeDetalheVO>();
    // One past the highest number stored in this sale; VoidItem does not lower the counter, so a
    // voided item's number is not given again.
    item->NumeroItem = m_itemCounter + 1;
    item->IdProduto = pProduct.Id;
    item->Cfop = configuracao->Cfop;
    item->IdNfeCabecalho = venda->Id;
    item->CodigoProduto = pProduct.Gtin;
    item->Gtin = pProduct.Gtin;
    item->NomeProduto = pProduct.Nome;
    item->Ncm = pProduct.Ncm;
    const QString unidade = pProduct.UnidadeProdutoVO ? pProduct.UnidadeProdutoVO->Sigla : QString();
    item->UnidadeComercial = unidade;
    item->UnidadeTributavel = unidade;
    item->QuantidadeComercial = pQuantity;
    item->QuantidadeTributavel = pQuantity;
    // A price is kept to the cent, whatever the catalogue holds.
    item->ValorUnitarioComercial = Money::Round(pProduct.ValorVenda);
    item->ValorUnitarioTributavel = item->ValorUnitarioComercial;
    // Ensures the ICMS record exists before its origin is set and PriceItem writes into it.
    if (!item->NfeDetalheImpostoIcmsVO)
        item->NfeDetalheImpostoIcmsVO = std::make_unique<TNfeDetalheImpostoIcmsVO>();
    item->NfeDetalheImpostoIcmsVO->OrigemMercadoria = 0;
    // The tax situation comes from the issuer's CRT and the product's partial totalizer and ICMS
    // rate; PriceItem then prices the item under it.
    SaleMath::PriceItem(*item, SaleMath::SituationForProduct(configuracao->EmpresaVO->Crt, pProduct.TotalizadorParcial,
                                                             pProduct.AliquotaIcmsPaf));
    return item;
}

TSaleResult TSale::SellItem(std::unique_ptr<TNfeDetalheVO> pItem) {
    TNfeCabecalhoVO* venda = State() == TState::Open ? Current() : nullptr;
    if (!venda || !pItem)
        return TSaleResult::Refused(QStringLiteral("Não há venda em andamento. Toque em \"+ Item\" para começar uma "
                                                   "venda."));
    // Sent to the server first; only the copy it returns, with its Id, enters the local list.
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("InsereItem"), {pItem.get()}, SaleAux::kPut,
                                SaleAux::kObjeto);
    std::unique_ptr<TNfeDetalheVO> armazenado = SaleAux::TakeReturnedAs<TNfeDetalheVO>();
    if (!armazenado || armazenado->Id == 0)
        return TSaleResult::Refused(QStringLiteral("O item não foi registrado e não entrou na venda. "
                                                   "Toque em \"+ Item\" para tentar de novo."));
    // max keeps the counter at the highest number seen, so a number the server assigned above it
    // moves numbering forward.
    m_itemCounter = std::max(m_itemCounter, armazenado->NumeroItem);
    SaleAux::EnsureList(venda->ListaNfeDetalheVO);
    // m_lastItem points into the list; VoidItem and SetItemDiscount keep it on a live element when
    // they remove or replace one.
    m_lastItem = venda->ListaNfeDetalheVO->Add(std::move(armazenado));
    UpdateTotals();
    return TSaleResult::Done();
}

// ---- Changing the sale ----------------------------------------------------------

TSaleResult TSale::RefuseOncePaid() const {
    // Items and discounts change only while no active payment is recorded; reversed payments do
    // not count.
    if (!ActivePayments().empty())
        return TSaleResult::Refused(QStringLiteral("A venda já tem pagamentos: remova-os antes de mudar os itens ou "
                                                   "o desconto."));
    return TSaleResult::Done();
}

TSaleResult TSale::VoidItem(int pItemNumber) {
    if (TSaleResult pronta = ReadyToPay(); !pronta)
        return pronta;
    if (TSaleResult semPagamento = RefuseOncePaid(); !semPagamento)
        return semPagamento;
    TNfeCabecalhoVO& venda = *Current();
    TObjectList<TNfeDetalheVO>& itens = *venda.ListaNfeDetalheVO;
    int posicao = -1;
    // Without a break, the last item with this number is the one voided.
    for (int i = 0; i < itens.Count(); ++i)
        if (itens[i]->NumeroItem == pItemNumber)
            posicao = i;
    if (posicao < 0)
        return TSaleResult::Refused(QStringLiteral("A venda não tem o item %1.").arg(pItemNumber));
    // The server cancels first; the local list changes only when it answers true.
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("CancelaItemVenda"), {pItemNumber}, SaleAux::kPost,
                                SaleAux::kBoolean);
    if (!TController::RetornoBoolean())
        return TSaleResult::Refused(
            QStringLiteral("O item %1 não foi cancelado; ele continua na venda.").arg(pItemNumber));
    // Extract takes ownership out of the list; the item is kept in m_voided so VoidedItems can
    // still list it while the sale is open.
    std::unique_ptr<TNfeDetalheVO> cancelado = itens.Extract(posicao);
    if (m_lastItem == cancelado.get())
        m_lastItem = itens.Count() > 0 ? itens[itens.Count() - 1] : nullptr;
    m_voided.push_back(std::move(cancelado));
    UpdateTotals();
    return TSaleResult::Done();
}

std::vector<const TNfeDetalheVO*> TSale::VoidedItems() const {
    std::vector<const TNfeDetalheVO*> voided;
    // Voided items are listed only while the sale is open, though they stay kept until
    // ResetCounters.
    if (State() == TState::Open)
        for (const auto& item : m_voided)
            voided.push_back(item.get());
    return voided;
}

TSaleResult TSale::Cancel(const QString& pReason) {
    if (State() != TState::Open)
        return TSaleResult::Refused(QStringLiteral("Não há venda em andamento para cancelar."));
    const TNfeCabecalhoVO& venda = *Current();
    // A bare header carries only what the cancellation needs: Id, status, reason and the active
    // payments.
    TNfeCabecalhoVO cancelamento;
    cancelamento.Id = venda.Id;
    cancelamento.StatusNota = StatusNota::Cancelada;
    cancelamento.InformacoesAddContribuinte =
        QStringLiteral("Venda cancelada no caixa: %1")
            .arg(pReason.trimmed().isEmpty() ? QStringLiteral("desistência") : pReason.trimmed());
    // The payments recorded are reversed with it.
    cancelamento.ListaNfeFormaPagamentoVO = std::make_unique<TObjectList<TNfeFormaPagamentoVO>>();
    for (const TNfeFormaPagamentoVO* pagamento : ActivePayments())
        cancelamento.ListaNfeFormaPagamentoVO->Add(CloneAs(*pagamento));
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("CancelaVenda"), {&cancelamento}, SaleAux::kPost,
                                SaleAux::kBoolean);
    if (!TController::RetornoBoolean())
        return TSaleResult::Refused(
            QStringLiteral("A NFC-e nº %1 não foi cancelada; a venda continua aberta.").arg(venda.Numero));
    // The registered sale is forgotten before Release drops it from the session.
    ForgetKept();
    Release();
    return TSaleResult::Done();
}

TSaleResult TSale::CheckDiscountLimit(long double pSaleDiscount) {
    const qint64 desconto = Money::ToCents(ItemDiscounts() + pSaleDiscount);
    const qint64 bruto = Money::ToCents(Subtotals().Products);
    // Compared in integers, without division. E.g. limit 10, products 200.00 (20000 cents),
    // discounts 25.00 (2500): 250000 > 200000, so a supervisor is needed unless 2500 cents or more
    // were approved.
    if (desconto * 100 <= bruto * m_discountLimitPercent || desconto <= m_approvedDiscount)
        return TSaleResult::Done();
    // The total asked, in cents, is recorded before the refusal.
    m_discountAsked = desconto;
    return TSaleResult::SupervisorNeeded(
        QStringLiteral("O desconto de %1 passa de %2% da venda e pede a autorização de um supervisor.")
            .arg(Money::FormatReais(Money::FromCents(desconto)))
            .arg(m_discountLimitPercent));
}

TSaleResult TSale::SetItemDiscount(int pItemNumber, long double pAmount, bool pPercent) {
    if (TSaleResult pronta = ReadyToPay(); !pronta)
        return pronta;
    if (TSaleResult semPagamento = RefuseOncePaid(); !semPagamento)
        return semPagamento;
    // A percentage must stay below 100; an amount is checked against the item's gross below.
    if (pAmount < 0 || (pPercent && pAmount >= 100))
        return TSaleResult::Refused(QStringLiteral("O desconto deve ser positivo e menor que o valor do item."));
    TObjectList<TNfeDetalheVO>& itens = *Current()->ListaNfeDetalheVO;
    TNfeDetalheVO* item = nullptr;
    for (TNfeDetalheVO* candidato : itens)
        if (candidato->NumeroItem == pItemNumber)
            item = candidato;
    if (!item)
        return TSaleResult::Refused(QStringLiteral("A venda não tem o item %1.").arg(pItemNumber));
    const long double bruto = Money::Times(item->QuantidadeComercial, item->ValorUnitarioComercial);
    // A percentage of the item's gross, or the amount rounded to the cent.
    const long double desconto = pPercent ? Money::Percent(bruto, pAmount) : Money::Round(pAmount);
    // The discount must stay below the gross, e.g. 10.00 on an item of 10.00 is refused.
    if (Money::ToCents(desconto) >= Money::ToCents(bruto))
        return TSaleResult::Refused(QStringLiteral("O desconto de %1 alcança o valor do item, %2.")
                                        .arg(Money::FormatReais(desconto), Money::FormatReais(bruto)));
    // The new discount is set on the item only for the check, so ItemDiscounts sees it next to the
    // sale's own discount, and is restored before the server call; the list changes only with the
    // server's copy.
    const long double antes = item->ValorDesconto;
    item->ValorDesconto = desconto;
    const TSaleResult limite = CheckDiscountLimit(m_discount);
    item->ValorDesconto = antes;
    if (!limite)
        return limite;
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("DescontoItem"),
                                {pItemNumber, static_cast<int>(Money::ToCents(desconto))}, SaleAux::kPost,
                                SaleAux::kObjeto);
    std::unique_ptr<TNfeDetalheVO> gravado = SaleAux::TakeReturnedAs<TNfeDetalheVO>();
    // The answer must be the same item, by Id, or nothing changes.
    if (!gravado || gravado->Id != item->Id)
        return TSaleResult::Refused(
            QStringLiteral("O desconto do item %1 não foi registrado; o item continua como estava.").arg(pItemNumber));
    for (int i = 0; i < itens.Count(); ++i)
        if (itens[i] == item) {
            // Replace puts the stored copy in the old one's place; m_lastItem follows it when it
            // pointed at the old item.
            TNfeDetalheVO* novo = itens.Replace(i, std::move(gravado));
            if (m_lastItem == item)
                m_lastItem = novo;
            break;
        }
    UpdateTotals();
    return TSaleResult::Done();
}

TSaleResult TSale::SetSaleDiscount(long double pAmount, bool pPercent) {
    if (TSaleResult pronta = ReadyToPay(); !pronta)
        return pronta;
    if (TSaleResult semPagamento = RefuseOncePaid(); !semPagamento)
        return semPagamento;
    if (pAmount < 0 || (pPercent && pAmount >= 100))
        return TSaleResult::Refused(QStringLiteral("O desconto deve ser positivo e menor que o total da venda."));
    // A share of what the customer pays for the items, after their own discounts.
    const long double desconto = pPercent ? Money::Percent(Subtotals().Invoice, pAmount) : Money::Round(pAmount);
    if (const TSaleResult limite = CheckDiscountLimit(desconto); !limite)
        return limite;
    // Expenses stay as they are; only the discount changes.
    return SetDiscountAndExpenses(desconto, m_expenses);
}

TSaleResult TSale::ApproveDiscount(const QString& pLogin, const QString& pPassword, long double pUpTo) {
    if (State() != TState::Open)
        return TSaleResult::Refused(QStringLiteral("Não há venda em andamento para aprovar um desconto."));
    const qint64 centavos = Money::ToCents(pUpTo);
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("AutorizaDesconto"),
                                {pLogin, pPassword, static_cast<int>(centavos)}, SaleAux::kPost, SaleAux::kBoolean);
    if (!TController::RetornoBoolean())
        return TSaleResult::Refused(QStringLiteral("Login ou senha de supervisor não conferem: o desconto não foi "
                                                   "autorizado."));
    // The ceiling only grows during a sale and is cleared by ResetCounters; CheckDiscountLimit
    // lets through any total up to it.
    m_approvedDiscount = std::max(m_approvedDiscount, centavos);
    return TSaleResult::Done();
}

TSaleResult TSale::SetDiscountAndExpenses(long double pDiscount, long double pExpenses) {
    if (State() != TState::Open)
        return TSaleResult::Refused(QStringLiteral("Não há venda em andamento para dar desconto."));
    if (pDiscount < 0 || pExpenses < 0)
        return TSaleResult::Refused(QStringLiteral("O desconto e as despesas não podem ser negativos."));
    // The header carries what is left of the discount after the expenses, or the other way round.
    const qint64 liquido = Money::ToCents(pExpenses) - Money::ToCents(pDiscount);
    const long double desconto = liquido < 0 ? Money::FromCents(-liquido) : 0;
    const long double despesas = liquido > 0 ? Money::FromCents(liquido) : 0;
    // Tried on copies first: what the server would refuse at the closing is refused now.
    std::vector<std::unique_ptr<TNfeDetalheVO>> copias;
    std::vector<TNfeDetalheVO*> itens;
    // The spread is tried on clones, so the stored items keep their values; a spread SaleMath
    // cannot make is refused before anything is set.
    for (const TNfeDetalheVO* item : Items()) {
        copias.push_back(CloneAs(*item));
        itens.push_back(copias.back().get());
    }
    try {
        SaleMath::SpreadOverItems(itens, ItemDiscounts() + desconto, SaleAux::ItemExpenses(Items()) + despesas);
    } catch (const EQuorError& erro) {
        return TSaleResult::Refused(erro.Message() + QLatin1Char('.'));
    }
    // Kept only locally; Close sends them, and the server spreads them over the items.
    m_discount = desconto;
    m_expenses = despesas;
    UpdateTotals();
    return TSaleResult::Done();
}

SaleMath::TTotals TSale::Subtotals() const {
    return SaleMath::Totals(Items());
}

SaleMath::TTotals TSale::Totals() const {
    const std::vector<const TNfeDetalheVO*> itens = Items();
    // Without a sale discount or expenses, or outside an open sale, the items are summed as they
    // are.
    if (itens.empty() || (Money::ToCents(m_discount) == 0 && Money::ToCents(m_expenses) == 0) ||
        State() != TState::Open)
        return SaleMath::Totals(itens);
    // What the closing will write: the items with their share, each priced again, summed.
    std::vector<std::unique_ptr<TNfeDetalheVO>> copias;
    std::vector<TNfeDetalheVO*> espalhados;
    std::vector<const TNfeDetalheVO*> somados;
    // The same clones go to both lists: spread through the mutable pointers, summed through the
    // const ones.
    for (const TNfeDetalheVO* item : itens) {
        copias.push_back(CloneAs(*item));
        espalhados.push_back(copias.back().get());
        somados.push_back(copias.back().get());
    }
    SaleMath::SpreadOverItems(espalhados, ItemDiscounts() + m_discount, SaleAux::ItemExpenses(itens) + m_expenses);
    return SaleMath::Totals(somados);
}

void TSale::UpdateTotals() {
    TNfeCabecalhoVO* venda = Current();
    // Only an open sale is updated, so a closed one keeps the totals the server stored.
    if (!venda || State() != TState::Open)
        return;
    SaleMath::WriteTotals(*venda, Totals());
    venda->Troco = Change();
}

long double TSale::Paid() const {
    return SaleMath::Paid(ActivePayments());
}

long double TSale::Remaining() const {
    // Due minus Paid in cents, never below zero; an overpayment shows as change instead.
    return Money::FromCents(std::max<qint64>(0, Money::ToCents(Due()) - Money::ToCents(Paid())));
}

long double TSale::Change() const {
    return SaleMath::Change(Paid(), Due());
}

bool TSale::Covered() const {
    // Needs an open sale with items and payments of at least Due in cents.
    return State() == TState::Open && !Items().empty() && Money::ToCents(Paid()) >= Money::ToCents(Due());
}

TSaleResult TSale::SetRecipient(const QString& pCpfCnpj, const QString& pName) {
    if (State() != TState::Open)
        return TSaleResult::Refused(QStringLiteral("Não há venda em andamento para identificar o consumidor."));
    QString documento = pCpfCnpj;
    // Dots, dashes, slashes and spaces are stripped first, so formatted entry is accepted.
    documento.remove(QRegularExpression(QStringLiteral("[.\\-/ ]")));
    // Eleven digits for a CPF, or twelve letters or digits then two digits for a CNPJ.
    static const QRegularExpression digitos(QStringLiteral("^([0-9]{11}|[0-9A-Za-z]{12}[0-9]{2})$"));
    if (!documento.isEmpty() && !digitos.match(documento).hasMatch())
        return TSaleResult::Refused(
            QStringLiteral("\"%1\" não é um CPF (11 dígitos) nem um CNPJ (14 dígitos).").arg(pCpfCnpj.trimmed()));
    // Upper case before the CNPJ check, so letters in the CNPJ compare alike.
    documento = documento.toUpper();
    // The authority refuses a recipient whose check digits do not add up.
    if (!documento.isEmpty() &&
        !(documento.size() == 11 ? Identifiers::IsValidCpf(documento) : Identifiers::IsValidCnpj(documento)))
        return TSaleResult::Refused(
            QStringLiteral("\"%1\" não é um %2 válido: confira os dígitos.")
                .arg(pCpfCnpj.trimmed(), documento.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ")));
    TNfeCabecalhoVO& venda = *Current();
    if (!venda.NfeDestinatarioVO)
        venda.NfeDestinatarioVO = std::make_unique<TNfeDestinatarioVO>();
    venda.NfeDestinatarioVO->IdNfeCabecalho = venda.Id;
    venda.NfeDestinatarioVO->CpfCnpj = documento;
    // An empty document clears the recipient: CpfCnpj and Nome both end empty.
    venda.NfeDestinatarioVO->Nome = documento.isEmpty() ? QString() : pName.trimmed();
    return TSaleResult::Done();
}

TSaleResult TSale::ReadyToPay() const {
    if (State() != TState::Open)
        return TSaleResult::Refused(QStringLiteral("Não há venda em andamento. Toque em \"+ Item\" para começar uma "
                                                   "venda."));
    if (Items().empty())
        return TSaleResult::Refused(QStringLiteral("A venda ainda não tem itens. Toque em \"+ Item\" para incluir "
                                                   "um produto antes de emitir."));
    return TSaleResult::Done();
}

TSaleResult TSale::AddPayment(const TNfceTipoPagamentoVO& pType, long double pAmount, const TCardDetails& pCard) {
    if (TSaleResult pronta = ReadyToPay(); !pronta)
        return pronta;
    TNfeCabecalhoVO& venda = *Current();
    const long double falta = Remaining();
    // Nothing left to pay refuses any further payment.
    if (Money::ToCents(falta) == 0)
        return TSaleResult::Refused(
            QStringLiteral("Os pagamentos já cobrem o total da NFC-e nº %1; não há o que pagar.").arg(venda.Numero));
    if (pAmount < 0)
        return TSaleResult::Refused(QStringLiteral("O valor do pagamento deve ser maior que zero."));
    // A zero amount pays what is left, e.g. 0 with 12.50 left records 12.50.
    const long double valor = Money::ToCents(pAmount) == 0 ? falta : Money::Round(pAmount);
    // Paying more than is left is allowed only for types whose PermiteTroco is "S"; the excess
    // becomes change.
    if (Money::ToCents(valor) > Money::ToCents(falta) && pType.PermiteTroco.trimmed() != QLatin1String("S"))
        return TSaleResult::Refused(
            QStringLiteral("%1 não dá troco: o pagamento não pode passar de %2, o que falta "
                           "pagar.")
                .arg(pType.Descricao.isEmpty() ? QStringLiteral("Esta forma de pagamento") : pType.Descricao,
                     Money::FormatReais(falta)));
    TNfeFormaPagamentoVO pagamento;
    pagamento.IdNfeCabecalho = venda.Id;
    // The tapped type is the one recorded: a card payment is never stored as cash.
    pagamento.IdNfceTipoPagamento = pType.Id;
    pagamento.Forma = pType.Codigo;
    pagamento.Valor = valor;
    pagamento.Estorno = QStringLiteral("N");
    // The brand is empty or two digits; the authorization at most 20 characters after trimming.
    static const QRegularExpression bandeira(QStringLiteral("^([0-9]{2})?$"));
    if (!bandeira.match(pCard.Brand.trimmed()).hasMatch())
        return TSaleResult::Refused(
            QStringLiteral("\"%1\" não é uma bandeira de cartão: use o código de dois dígitos (01 Visa, 02 "
                           "Mastercard, … 99 outras).")
                .arg(pCard.Brand.trimmed()));
    if (pCard.Authorization.trimmed().size() > 20)
        return TSaleResult::Refused(QStringLiteral("O código de autorização tem no máximo 20 caracteres."));
    pagamento.Bandeira = pCard.Brand.trimmed();
    pagamento.NumeroAutorizacao = pCard.Authorization.trimmed();
    TController::ExecutarMetodo(SaleAux::kFormaPagamento, QStringLiteral("Insere"), {&pagamento}, SaleAux::kPut,
                                SaleAux::kObjeto);
    // The stored payment, with its id: what a removal names.
    std::unique_ptr<TNfeFormaPagamentoVO> gravado = SaleAux::TakeReturnedAs<TNfeFormaPagamentoVO>();
    if (!gravado || gravado->Id == 0)
        return TSaleResult::Refused(QStringLiteral("O pagamento não foi registrado, e a venda continua aberta. "
                                                   "Escolha de novo a forma de pagamento."));
    SaleAux::EnsureList(venda.ListaNfeFormaPagamentoVO);
    // The server's copy is kept, with the Id that RemovePayment names.
    venda.ListaNfeFormaPagamentoVO->Add(std::move(gravado));
    UpdateTotals();
    return TSaleResult::Done();
}

TSaleResult TSale::RemovePayment(int pPaymentId) {
    if (TSaleResult pronta = ReadyToPay(); !pronta)
        return pronta;
    TNfeCabecalhoVO& venda = *Current();
    SaleAux::EnsureList(venda.ListaNfeFormaPagamentoVO);
    TObjectList<TNfeFormaPagamentoVO>& pagamentos = *venda.ListaNfeFormaPagamentoVO;
    int posicao = -1;
    // Reversed payments cannot be removed; with duplicate ids the last match is used.
    for (int i = 0; i < pagamentos.Count(); ++i)
        if (pagamentos[i]->Id == pPaymentId && pagamentos[i]->Estorno.trimmed() != QLatin1String("S"))
            posicao = i;
    if (posicao < 0)
        return TSaleResult::Refused(QStringLiteral("Esse pagamento não é desta venda."));
    TController::ExecutarMetodo(SaleAux::kFormaPagamento, QStringLiteral("Exclui"), {pPaymentId}, SaleAux::kPost,
                                SaleAux::kBoolean);
    if (!TController::RetornoBoolean())
        return TSaleResult::Refused(QStringLiteral("O pagamento não foi removido; ele continua na venda."));
    // Removed locally only after the server confirmed its removal.
    pagamentos.DeleteAt(posicao);
    UpdateTotals();
    return TSaleResult::Done();
}

TSaleResult TSale::Close() {
    // Closing twice is no error: a closed sale is reported done.
    if (State() == TState::Closed)
        return TSaleResult::Done();
    if (TSaleResult pronta = ReadyToPay(); !pronta)
        return pronta;
    TNfeCabecalhoVO& venda = *Current();
    // Totals are refreshed first, so Covered compares against the current Due.
    UpdateTotals();
    if (!Covered())
        return TSaleResult::Refused(
            QStringLiteral("Os pagamentos (%1) não cobrem o total da NFC-e nº %2 (%3): faltam %4. A venda continua "
                           "aberta.")
                .arg(Money::FormatReais(Paid()), venda.Numero, Money::FormatReais(Due()),
                     Money::FormatReais(Remaining())));
    std::unique_ptr<TNfeCabecalhoVO> encerramento = SaleAux::ClosingOf(venda);
    // The whole of each: what the items carry already and the sale's own, which the server spreads over them.
    encerramento->ValorDesconto = ItemDiscounts() + m_discount;
    encerramento->ValorDespesasAcessorias = SaleAux::ItemExpenses(Items()) + m_expenses;
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("Altera"), {encerramento.get()}, SaleAux::kPost,
                                SaleAux::kBoolean);
    if (!TController::RetornoBoolean()) {
        // Over for the operator; the server hears of it again before the next
        // sale. Until then the sale stays kept in the settings, so that a
        // client ended meanwhile still finds it open.
        const QString numero = venda.Numero;
        // Release drops the sale from the session but the registration in the settings file stays
        // until ResendPendingClosing succeeds.
        m_pendingClosing = std::move(encerramento);
        Release();
        return TSaleResult::Refused(QStringLiteral("O encerramento da NFC-e nº %1 não foi confirmado pelo servidor; "
                                                   "ela será enviada de novo antes da próxima venda.")
                                        .arg(numero));
    }
    // m_closed makes the state Closed even before the header's status is changed.
    m_closed = true;
    m_session.SetStatusCaixa(scAberto);
    ForgetKept();
    // The closed sale as the server stored it: the discount spread over the
    // items, the totals, the change and the key are the server's from now on.
    if (std::unique_ptr<TNfeCabecalhoVO> encerrada = ReadStored(venda.Id)) {
        TakeStored(std::move(encerrada));
    } else {
        // When the server's copy cannot be read, the status and change are set on the local header
        // instead.
        venda.StatusNota = TVendaController::StatusNotaEncerrada;
        venda.Troco = Change();
    }
    return TSaleResult::Done();
}

std::unique_ptr<TNfeCabecalhoVO> TSale::ReadStored(int pId) const {
    // Reads the header by a filter on its Id.
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("VendaCabecalho"),
                                {Filter::ToText(Filter::Build::c(&TNfeCabecalhoVO::Id) == pId)}, SaleAux::kGet,
                                SaleAux::kObjeto);
    std::unique_ptr<TNfeCabecalhoVO> stored = SaleAux::TakeReturnedAs<TNfeCabecalhoVO>();
    // Any other header, or none, yields null; a stored one gets both lists, which TakeStored
    // relies on.
    if (!stored || stored->Id != pId)
        return nullptr;
    SaleAux::EnsureList(stored->ListaNfeDetalheVO);
    SaleAux::EnsureList(stored->ListaNfeFormaPagamentoVO);
    return stored;
}

void TSale::TakeStored(std::unique_ptr<TNfeCabecalhoVO> pStored) {
    const int itens = pStored->ListaNfeDetalheVO->Count();
    // Taken before the move: the header moves as a pointer, so the item keeps its address in the
    // session's sale.
    m_lastItem = itens > 0 ? (*pStored->ListaNfeDetalheVO)[itens - 1] : nullptr;
    m_session.SetVendaAtual(std::move(pStored));
}

TSaleResult TSale::Danfe(QString& pPath) {
    pPath.clear();
    if (State() != TState::Closed)
        return TSaleResult::Refused(QStringLiteral("O DANFE só é emitido depois que a venda é encerrada: registre o "
                                                   "pagamento e emita a NFC-e."));
    const QString numero = Current()->Numero;
    // An empty path means no PDF was delivered.
    pPath = TController::BuscarArquivo(SaleAux::kVenda, QStringLiteral("GerarNFe"), {QString()}, SaleAux::kGet);
    if (!pPath.isEmpty()) {
        // Kept under the key, so that it can be printed again after the next sale's.
        const QString chave = Current()->ChaveAcesso.trimmed() + Current()->DigitoChaveAcesso.trimmed();
        // When keeping fails, the delivered path is returned unchanged and the sale still counts
        // as done.
        if (const QString guardado = KeptDanfes::Keep(pPath, chave, KeptDanfes::Folder(m_tillFile));
            !guardado.isEmpty())
            pPath = guardado;
        return TSaleResult::Done();
    }
    // Rejected by the authority: the server opened the sale again, and so does the till.
    std::unique_ptr<TNfeCabecalhoVO> stored = ReadStored(Current()->Id);
    // A status below closed means the server reopened the sale.
    if (stored && stored->StatusNota < TVendaController::StatusNotaEncerrada) {
        TakeStored(std::move(stored));
        // The items carry the sale's discount and expenses now, spread at the closing.
        m_discount = 0;
        m_expenses = 0;
        m_closed = false;
        m_session.SetStatusCaixa(scVendaEmAndamento);
        UpdateTotals();
        Keep();
        return TSaleResult::Refused(QStringLiteral("A NFC-e nº %1 não foi autorizada e a venda voltou a ficar aberta, "
                                                   "com os itens e pagamentos que tinha: corrija e emita de novo.")
                                        .arg(numero));
    }
    // Still closed on the server: the sale stays closed here and the DANFE can be asked for again.
    return TSaleResult::Refused(QStringLiteral("O DANFE da NFC-e nº %1 não foi entregue: a NFC-e ainda não foi "
                                               "autorizada.")
                                    .arg(numero));
}

void TSale::Finish() {
    if (State() == TState::Closed)
        Release();
}

namespace SaleAux {

// The errors of the calls made in its scope, in the operator's words, while
// they still reach the box in force (the screen's, or the one a test keeps).
class TErrorsSeen final : public TErrorBox {
public:
    // The box in force is taken before the scope puts this one in its place.
    TErrorsSeen() : m_shown(ErrorBox::Current()), m_scope(*this) {}
    // The message is taken through MensagemDoErro and the error is still passed on, so the
    // operator sees it as before.
    void ShowError(const QString& pCaption, const QString& pText) override {
        m_last = TController::MensagemDoErro(pText);
        m_shown.ShowError(pCaption, pText);
    }
    const QString& Last() const { return m_last; }

private:
    // Declared before m_scope, so the box in force is read before the scope replaces it.
    TErrorBox& m_shown;
    TErrorBoxScope m_scope;
    QString m_last;
};

}  // namespace SaleAux

TSaleResult TSale::InvoiceToCancel(const QString& pInvoice, const QString& pReason, QString& pKey) const {
    pKey.clear();
    if (State() == TState::Open)
        return TSaleResult::Refused(QStringLiteral("A NFC-e nº %1 está em andamento: conclua ou cancele a venda (F8) "
                                                   "antes de cancelar uma NFC-e emitida.")
                                        .arg(Current()->Numero.toInt()));
    const QString folder = KeptDanfes::Folder(m_tillFile);
    const QString text = pInvoice.trimmed();
    if (text.isEmpty()) {
        // With no number given, the key of the newest kept DANFE is used.
        pKey = KeptDanfes::KeyOf(KeptDanfes::Newest(folder));
        if (pKey.isEmpty())
            return TSaleResult::Refused(
                QStringLiteral("Nenhuma NFC-e foi autorizada neste caixa: informe o número da NFC-e a cancelar."));
    } else {
        bool isNumber = false;
        const int number = text.toInt(&isNumber);
        // Only a positive whole number names an invoice.
        if (!isNumber || number <= 0)
            return TSaleResult::Refused(QStringLiteral("\"%1\" não é o número de uma NFC-e.").arg(text));
        pKey = KeptDanfes::KeyOf(KeptDanfes::FindByNumber(folder, number));
        if (pKey.isEmpty())
            return TSaleResult::Refused(QStringLiteral("Não há DANFE guardado da NFC-e nº %1 neste caixa: o "
                                                       "cancelamento é pedido no caixa que a emitiu.")
                                            .arg(number));
    }
    try {
        // Justification throws when the reason is not acceptable; the key is cleared, so a refusal
        // never hands one out.
        Cancellation::Justification(pReason);
    } catch (const EQuorError& erro) {
        pKey.clear();
        return TSaleResult::Refused(erro.Message());
    }
    return TSaleResult::Done();
}

TSaleResult TSale::CheckInvoiceCancel(const QString& pInvoice, const QString& pReason) const {
    // The same checks as CancelInvoice, with the key thrown away.
    QString key;
    return InvoiceToCancel(pInvoice, pReason, key);
}

TSaleResult TSale::CancelInvoice(const QString& pInvoice, const QString& pReason, const QString& pLogin,
                                 const QString& pPassword, int& pNumber) {
    pNumber = 0;
    QString key;
    if (TSaleResult check = InvoiceToCancel(pInvoice, pReason, key); !check)
        return check;
    // Series and number come from the key of the kept DANFE, not from the text typed.
    const TAccessKeyFields fields = AccessKey::Parse(key);
    pNumber = fields.Number;
    // Supervisor credentials are required before the server is asked.
    if (pLogin.trimmed().isEmpty() || pPassword.isEmpty())
        return TSaleResult::Refused(QStringLiteral("Informe o login e a senha do supervisor: a NFC-e nº %1 não foi "
                                                   "cancelada.")
                                        .arg(pNumber));
    // Errors shown during the call are captured, so the server's own message is preferred to the
    // generic one.
    SaleAux::TErrorsSeen errors;
    // The till names the invoice by its series and number; the server finds the sale itself.
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("CancelaNFeSupervisor"),
                                {pLogin.trimmed(), pPassword, fields.Series, fields.Number, pReason.trimmed()},
                                SaleAux::kPost, SaleAux::kBoolean);
    if (TController::RetornoBoolean())
        return TSaleResult::Done();
    if (!errors.Last().isEmpty())
        return TSaleResult::Refused(errors.Last());
    return TSaleResult::Refused(QStringLiteral("Login ou senha de supervisor não conferem: a NFC-e nº %1 não foi "
                                               "cancelada.")
                                    .arg(pNumber));
}

std::optional<TVendaEmAndamento> TSale::KeptSale() const {
    // Offered only with a settings file, no sale in the session and no unconfirmed closing
    // waiting.
    if (m_tillFile.isEmpty() || Current() || m_pendingClosing)
        return std::nullopt;
    return TVendaEmAndamento::Ler(m_tillFile);
}

TSaleResult TSale::Resume(const TVendaEmAndamento& pKept) {
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("RetomaVenda"), {pKept.Id, pKept.Prova}, SaleAux::kPost,
                                SaleAux::kObjeto);
    std::unique_ptr<TNfeCabecalhoVO> venda = SaleAux::TakeReturnedAs<TNfeCabecalhoVO>();
    // The server must return this very sale, by Id.
    if (!venda || venda->Id != pKept.Id)
        return TSaleResult::Refused(QStringLiteral("A NFC-e nº %1 não pôde ser retomada agora. Ela será oferecida "
                                                   "de novo no próximo início; recuse-a para não a retomar mais.")
                                        .arg(pKept.Numero));
    // The sale goes on where it stopped: the next item takes the next number,
    // and the totals and what was paid are those stored.
    ResetCounters();
    SaleAux::EnsureList(venda->ListaNfeDetalheVO);
    SaleAux::EnsureList(venda->ListaNfeFormaPagamentoVO);
    // The counter goes to the highest item number, so the next item continues after it, and the
    // last item is the list's final one.
    for (const TNfeDetalheVO* item : *venda->ListaNfeDetalheVO) {
        m_itemCounter = std::max(m_itemCounter, item->NumeroItem);
        m_lastItem = item;
    }
    m_session.SetVendaAtual(std::move(venda));
    m_session.SetStatusCaixa(scVendaEmAndamento);
    m_closed = false;
    UpdateTotals();
    // The sale is now this session's: what is kept must prove that from now on.
    Keep();
    return TSaleResult::Done();
}

void TSale::Keep() {
    const TNfeCabecalhoVO* venda = Current();
    if (m_tillFile.isEmpty() || !venda)
        return;
    // Registers Id, number and a proof built from this session's id; Resume passes that proof back
    // to the server.
    TVendaEmAndamento::Registrar(m_tillFile,
                                 {venda->Id, venda->Numero, TVendaController::ProvaRetomada(m_session.IdSessao())});
}

void TSale::ForgetKept() {
    // Without a settings file nothing was registered, so nothing is forgotten.
    if (!m_tillFile.isEmpty())
        TVendaEmAndamento::Esquecer(m_tillFile);
}
