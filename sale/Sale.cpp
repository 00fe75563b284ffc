#include "sale/Sale.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

#include "controller/Controller.h"
#include "controller/VendaController.h"
#include "fiscal/AccessKey.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/Money.h"
#include "model/NfeNumeroVO.h"
#include "persistence/FilterBuilder.h"
#include "session/SessaoUsuario.h"
#include "util/DataHora.h"
#include "util/QuorError.h"

// Named after the module: the library is built in unity batches.
namespace SaleAux {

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
    std::unique_ptr<TVO> object = TController::TakeObjetoRetorno();
    if (!object || !dynamic_cast<T*>(object.get()))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

template <class T>
void EnsureList(std::unique_ptr<TObjectList<T>>& pList) {
    if (!pList)
        pList = std::make_unique<TObjectList<T>>();
}

// The closing that goes to the server: the header alone. The server reads the
// stored items and payments itself; sending them again would only cost time.
std::unique_ptr<TNfeCabecalhoVO> ClosingOf(const TNfeCabecalhoVO& pHeader) {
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
    if (const TNfeCabecalhoVO* header = Header(); header && header->ListaNfeDetalheVO)
        for (const TNfeDetalheVO* item : *header->ListaNfeDetalheVO)
            items.push_back(item);
    return items;
}

const TNfeDetalheVO* TSale::LastItem() const {
    return Header() ? m_lastItem : nullptr;
}

std::vector<const TNfeFormaPagamentoVO*> TSale::Payments() const {
    std::vector<const TNfeFormaPagamentoVO*> payments;
    if (const TNfeCabecalhoVO* header = Header(); header && header->ListaNfeFormaPagamentoVO)
        for (const TNfeFormaPagamentoVO* payment : *header->ListaNfeFormaPagamentoVO)
            payments.push_back(payment);
    return payments;
}

std::vector<const TNfeFormaPagamentoVO*> TSale::ActivePayments() const {
    std::vector<const TNfeFormaPagamentoVO*> active;
    for (const TNfeFormaPagamentoVO* payment : Payments())
        if (payment->Estorno.trimmed() != QLatin1String("S"))
            active.push_back(payment);
    return active;
}

void TSale::ResetCounters() {
    m_itemCounter = 0;
    m_lastItem = nullptr;
    m_discount = 0;
    m_expenses = 0;
}

void TSale::Release() {
    m_session.LiberaVendaAtual();
    m_session.SetStatusCaixa(scAberto);
    m_closed = false;
    ResetCounters();
}

TSaleResult TSale::ResendPendingClosing() {
    if (!m_pendingClosing)
        return TSaleResult::Done();
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("Altera"), {m_pendingClosing.get()}, SaleAux::kPost,
                                SaleAux::kBoolean);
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
    if (TSaleResult reenvio = ResendPendingClosing(); !reenvio)
        return reenvio;
    if (!m_prepared)
        if (TSaleResult cabecalho = PrepareHeader(); !cabecalho)
            return cabecalho;
    const std::unique_ptr<TNfeCabecalhoVO> venda = std::move(m_prepared);
    ResetCounters();
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("Insere"), {venda.get()}, SaleAux::kPut,
                                SaleAux::kObjeto);
    std::unique_ptr<TNfeCabecalhoVO> armazenada = SaleAux::TakeReturnedAs<TNfeCabecalhoVO>();
    if (!armazenada || armazenada->Id == 0) {
        // No stored header, no sale: the next try starts over with a new number.
        Release();
        return TSaleResult::Refused(QStringLiteral("A venda não foi registrada, e o item não foi incluído. "
                                                   "Verifique a conexão e toque em \"+ Item\" de novo."));
    }
    SaleAux::EnsureList(armazenada->ListaNfeDetalheVO);
    SaleAux::EnsureList(armazenada->ListaNfeFormaPagamentoVO);
    m_session.SetVendaAtual(std::move(armazenada));
    m_session.SetStatusCaixa(scVendaEmAndamento);
    m_closed = false;
    UpdateTotals();
    Keep();
    return TSaleResult::Done();
}

TSaleResult TSale::AddItem(int pProductId, long double pQuantity) {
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
    if (State() != TState::Open)
        if (TSaleResult inicio = Start(); !inicio)
            return inicio;
    std::unique_ptr<TNfeDetalheVO> item;
    try {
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
    if (!item->NfeDetalheImpostoIcmsVO)
        item->NfeDetalheImpostoIcmsVO = std::make_unique<TNfeDetalheImpostoIcmsVO>();
    item->NfeDetalheImpostoIcmsVO->OrigemMercadoria = 0;
    SaleMath::PriceItem(*item, SaleMath::SituationForProduct(configuracao->EmpresaVO->Crt, pProduct.TotalizadorParcial,
                                                             pProduct.AliquotaIcmsPaf));
    return item;
}

TSaleResult TSale::SellItem(std::unique_ptr<TNfeDetalheVO> pItem) {
    TNfeCabecalhoVO* venda = State() == TState::Open ? Current() : nullptr;
    if (!venda || !pItem)
        return TSaleResult::Refused(QStringLiteral("Não há venda em andamento. Toque em \"+ Item\" para começar uma "
                                                   "venda."));
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("InsereItem"), {pItem.get()}, SaleAux::kPut,
                                SaleAux::kObjeto);
    std::unique_ptr<TNfeDetalheVO> armazenado = SaleAux::TakeReturnedAs<TNfeDetalheVO>();
    if (!armazenado || armazenado->Id == 0)
        return TSaleResult::Refused(QStringLiteral("O item não foi registrado e não entrou na venda. "
                                                   "Toque em \"+ Item\" para tentar de novo."));
    m_itemCounter = std::max(m_itemCounter, armazenado->NumeroItem);
    SaleAux::EnsureList(venda->ListaNfeDetalheVO);
    m_lastItem = venda->ListaNfeDetalheVO->Add(std::move(armazenado));
    UpdateTotals();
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
    for (const TNfeDetalheVO* item : Items()) {
        copias.push_back(CloneAs(*item));
        itens.push_back(copias.back().get());
    }
    try {
        SaleMath::SpreadOverItems(itens, desconto, despesas);
    } catch (const EQuorError& erro) {
        return TSaleResult::Refused(erro.Message() + QLatin1Char('.'));
    }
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
    if (itens.empty() || (Money::ToCents(m_discount) == 0 && Money::ToCents(m_expenses) == 0) ||
        State() != TState::Open)
        return SaleMath::Totals(itens);
    // What the closing will write: the items with their share, each priced again, summed.
    std::vector<std::unique_ptr<TNfeDetalheVO>> copias;
    std::vector<TNfeDetalheVO*> espalhados;
    std::vector<const TNfeDetalheVO*> somados;
    for (const TNfeDetalheVO* item : itens) {
        copias.push_back(CloneAs(*item));
        espalhados.push_back(copias.back().get());
        somados.push_back(copias.back().get());
    }
    SaleMath::SpreadOverItems(espalhados, m_discount, m_expenses);
    return SaleMath::Totals(somados);
}

void TSale::UpdateTotals() {
    TNfeCabecalhoVO* venda = Current();
    if (!venda || State() != TState::Open)
        return;
    SaleMath::WriteTotals(*venda, Totals());
    venda->Troco = Change();
}

long double TSale::Paid() const {
    return SaleMath::Paid(ActivePayments());
}

long double TSale::Remaining() const {
    return Money::FromCents(std::max<qint64>(0, Money::ToCents(Due()) - Money::ToCents(Paid())));
}

long double TSale::Change() const {
    return SaleMath::Change(Paid(), Due());
}

bool TSale::Covered() const {
    return State() == TState::Open && !Items().empty() && Money::ToCents(Paid()) >= Money::ToCents(Due());
}

TSaleResult TSale::SetRecipient(const QString& pCpfCnpj, const QString& pName) {
    if (State() != TState::Open)
        return TSaleResult::Refused(QStringLiteral("Não há venda em andamento para identificar o consumidor."));
    QString documento = pCpfCnpj;
    documento.remove(QRegularExpression(QStringLiteral("[.\\-/ ]")));
    static const QRegularExpression digitos(QStringLiteral("^([0-9]{11}|[0-9]{14})$"));
    if (!documento.isEmpty() && !digitos.match(documento).hasMatch())
        return TSaleResult::Refused(
            QStringLiteral("\"%1\" não é um CPF (11 dígitos) nem um CNPJ (14 dígitos).").arg(pCpfCnpj.trimmed()));
    TNfeCabecalhoVO& venda = *Current();
    if (!venda.NfeDestinatarioVO)
        venda.NfeDestinatarioVO = std::make_unique<TNfeDestinatarioVO>();
    venda.NfeDestinatarioVO->IdNfeCabecalho = venda.Id;
    venda.NfeDestinatarioVO->CpfCnpj = documento;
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

TSaleResult TSale::AddPayment(const TNfceTipoPagamentoVO& pType, long double pAmount) {
    if (TSaleResult pronta = ReadyToPay(); !pronta)
        return pronta;
    TNfeCabecalhoVO& venda = *Current();
    const long double falta = Remaining();
    if (Money::ToCents(falta) == 0)
        return TSaleResult::Refused(
            QStringLiteral("Os pagamentos já cobrem o total da NFC-e nº %1; não há o que pagar.").arg(venda.Numero));
    if (pAmount < 0)
        return TSaleResult::Refused(QStringLiteral("O valor do pagamento deve ser maior que zero."));
    const long double valor = Money::ToCents(pAmount) == 0 ? falta : Money::Round(pAmount);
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
    TController::ExecutarMetodo(SaleAux::kFormaPagamento, QStringLiteral("Insere"), {&pagamento}, SaleAux::kPut,
                                SaleAux::kBoolean);
    if (!TController::RetornoBoolean())
        return TSaleResult::Refused(QStringLiteral("O pagamento não foi registrado, e a venda continua aberta. "
                                                   "Toque de novo na forma de pagamento."));
    SaleAux::EnsureList(venda.ListaNfeFormaPagamentoVO);
    venda.ListaNfeFormaPagamentoVO->Add(CloneAs(pagamento));
    UpdateTotals();
    return TSaleResult::Done();
}

TSaleResult TSale::Close() {
    if (State() == TState::Closed)
        return TSaleResult::Done();
    if (TSaleResult pronta = ReadyToPay(); !pronta)
        return pronta;
    TNfeCabecalhoVO& venda = *Current();
    UpdateTotals();
    if (!Covered())
        return TSaleResult::Refused(
            QStringLiteral("Os pagamentos (%1) não cobrem o total da NFC-e nº %2 (%3): faltam %4. A venda continua "
                           "aberta.")
                .arg(Money::FormatReais(Paid()), venda.Numero, Money::FormatReais(Due()),
                     Money::FormatReais(Remaining())));
    std::unique_ptr<TNfeCabecalhoVO> encerramento = SaleAux::ClosingOf(venda);
    encerramento->ValorDesconto = m_discount;
    encerramento->ValorDespesasAcessorias = m_expenses;
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("Altera"), {encerramento.get()}, SaleAux::kPost,
                                SaleAux::kBoolean);
    if (!TController::RetornoBoolean()) {
        // Over for the operator; the server hears of it again before the next
        // sale. Until then the sale stays kept in the settings, so that a
        // client ended meanwhile still finds it open.
        const QString numero = venda.Numero;
        m_pendingClosing = std::move(encerramento);
        Release();
        return TSaleResult::Refused(QStringLiteral("O encerramento da NFC-e nº %1 não foi confirmado pelo servidor; "
                                                   "ela será enviada de novo antes da próxima venda.")
                                        .arg(numero));
    }
    m_closed = true;
    m_session.SetStatusCaixa(scAberto);
    ForgetKept();
    // The closed sale as the server stored it: the discount spread over the
    // items, the totals, the change and the key are the server's from now on.
    if (std::unique_ptr<TNfeCabecalhoVO> encerrada = ReadStored(venda.Id)) {
        TakeStored(std::move(encerrada));
    } else {
        venda.StatusNota = TVendaController::StatusNotaEncerrada;
        venda.Troco = Change();
    }
    return TSaleResult::Done();
}

std::unique_ptr<TNfeCabecalhoVO> TSale::ReadStored(int pId) const {
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("VendaCabecalho"),
                                {Filter::ToText(Filter::Build::c(&TNfeCabecalhoVO::Id) == pId)}, SaleAux::kGet,
                                SaleAux::kObjeto);
    std::unique_ptr<TNfeCabecalhoVO> stored = SaleAux::TakeReturnedAs<TNfeCabecalhoVO>();
    if (!stored || stored->Id != pId)
        return nullptr;
    SaleAux::EnsureList(stored->ListaNfeDetalheVO);
    SaleAux::EnsureList(stored->ListaNfeFormaPagamentoVO);
    return stored;
}

void TSale::TakeStored(std::unique_ptr<TNfeCabecalhoVO> pStored) {
    const int itens = pStored->ListaNfeDetalheVO->Count();
    m_lastItem = itens > 0 ? (*pStored->ListaNfeDetalheVO)[itens - 1] : nullptr;
    m_session.SetVendaAtual(std::move(pStored));
}

TSaleResult TSale::Danfe(QString& pPath) {
    pPath.clear();
    if (State() != TState::Closed)
        return TSaleResult::Refused(QStringLiteral("O DANFE só é emitido depois que a venda é encerrada: registre o "
                                                   "pagamento e emita a NFC-e."));
    const QString numero = Current()->Numero;
    pPath = TController::BuscarArquivo(SaleAux::kVenda, QStringLiteral("GerarNFe"), {QString()}, SaleAux::kGet);
    if (!pPath.isEmpty())
        return TSaleResult::Done();
    // Rejected by the authority: the server opened the sale again, and so does the till.
    std::unique_ptr<TNfeCabecalhoVO> stored = ReadStored(Current()->Id);
    if (stored && stored->StatusNota < TVendaController::StatusNotaEncerrada) {
        TakeStored(std::move(stored));
        m_closed = false;
        m_session.SetStatusCaixa(scVendaEmAndamento);
        UpdateTotals();
        Keep();
        return TSaleResult::Refused(QStringLiteral("A NFC-e nº %1 não foi autorizada e a venda voltou a ficar aberta, "
                                                   "com os itens e pagamentos que tinha: corrija e emita de novo.")
                                        .arg(numero));
    }
    return TSaleResult::Refused(QStringLiteral("O DANFE da NFC-e nº %1 não foi entregue: a NFC-e ainda não foi "
                                               "autorizada.")
                                    .arg(numero));
}

void TSale::Finish() {
    if (State() == TState::Closed)
        Release();
}

std::optional<TVendaEmAndamento> TSale::KeptSale() const {
    if (m_tillFile.isEmpty() || Current() || m_pendingClosing)
        return std::nullopt;
    return TVendaEmAndamento::Ler(m_tillFile);
}

TSaleResult TSale::Resume(const TVendaEmAndamento& pKept) {
    TController::ExecutarMetodo(SaleAux::kVenda, QStringLiteral("RetomaVenda"), {pKept.Id, pKept.Prova}, SaleAux::kPost,
                                SaleAux::kObjeto);
    std::unique_ptr<TNfeCabecalhoVO> venda = SaleAux::TakeReturnedAs<TNfeCabecalhoVO>();
    if (!venda || venda->Id != pKept.Id)
        return TSaleResult::Refused(QStringLiteral("A NFC-e nº %1 não pôde ser retomada agora. Ela será oferecida "
                                                   "de novo no próximo início; recuse-a para não a retomar mais.")
                                        .arg(pKept.Numero));
    // The sale goes on where it stopped: the next item takes the next number,
    // and the totals and what was paid are those stored.
    ResetCounters();
    SaleAux::EnsureList(venda->ListaNfeDetalheVO);
    SaleAux::EnsureList(venda->ListaNfeFormaPagamentoVO);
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
    TVendaEmAndamento::Registrar(m_tillFile,
                                 {venda->Id, venda->Numero, TVendaController::ProvaRetomada(m_session.IdSessao())});
}

void TSale::ForgetKept() {
    if (!m_tillFile.isEmpty())
        TVendaEmAndamento::Esquecer(m_tillFile);
}
