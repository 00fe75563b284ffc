#include "support/TillDriver.h"

#include <QDateTime>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "controller/Controller.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/NfeNumeroVO.h"
#include "util/Biblioteca.h"
#include "util/DataHora.h"

namespace {

const QString kVenda = QStringLiteral("VendaController.TVendaController");
const QString kNumero = QStringLiteral("NfeNumeroController.TNfeNumeroController");
const QString kProduto = QStringLiteral("ProdutoController.TProdutoController");
const QString kFormaPagamento = QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController");
const QString kGet = QStringLiteral("GET");
const QString kPut = QStringLiteral("PUT");
const QString kObjeto = QStringLiteral("Objeto");
const QString kBoolean = QStringLiteral("Boolean");

QString Zeros(int number, int width) {
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

template <class T>
std::unique_ptr<T> TakeAs(std::unique_ptr<TVO> object) {
    if (!dynamic_cast<T*>(object.get()))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

}  // namespace

TTill::TTill(const QString& host, int port) : m_scope(m_session.Contexto()) {
    m_session.DefinirServidor(host, port);
    m_session.Contexto().Box = &m_box;
}

TTill::~TTill() = default;

bool TTill::Fail(const QString& message) {
    m_box.Shown << message;
    return false;
}

bool TTill::Open(const QString& login, const QString& password) {
    if (!m_session.AutenticaUsuario(login, password))
        return Fail(QStringLiteral("login refused"));
    m_session.PopulaObjetosPrincipais();
    if (!m_session.Configuracao() || !m_session.Configuracao()->EmpresaVO || !m_session.Movimento())
        return Fail(QStringLiteral("no configuration or open movement"));
    std::unique_ptr<TVOList> products =
        TController::BuscarLista(kProduto, QStringLiteral("ConsultaLista"), {QStringLiteral("ID>0")}, kGet);
    while (products && products->Count() > 0) {
        std::unique_ptr<TVO> product = products->ExtractAt(0);
        if (auto* typed = dynamic_cast<TProdutoVO*>(product.get())) {
            product.release();
            m_products.emplace_back(typed);
        }
    }
    if (m_products.empty())
        return Fail(QStringLiteral("no products"));
    return true;
}

bool TTill::Sell(int items) {
    const std::unique_ptr<TNfeNumeroVO> numeracao =
        TController::BuscarObjetoAs<TNfeNumeroVO>(kNumero, QStringLiteral("ConsultaObjeto"), {"1=1"}, kGet);
    if (!numeracao)
        return Fail(QStringLiteral("no number"));

    const TEmpresaVO& empresa = *m_session.Configuracao()->EmpresaVO;
    const QDateTime agora = QDateTime::currentDateTime();
    TNfeCabecalhoVO venda;
    venda.ChaveAcesso = QString::number(empresa.CodigoIbgeUf) + agora.toString(QStringLiteral("yyMM")) + empresa.Cnpj +
                        QStringLiteral("65") + numeracao->Serie + Zeros(numeracao->Numero, 9) + QStringLiteral("1") +
                        Zeros(numeracao->Numero, 8);
    venda.DigitoChaveAcesso = DigitoModulo11(venda.ChaveAcesso);
    venda.UfEmitente = empresa.CodigoIbgeUf;
    venda.CodigoNumerico = Zeros(numeracao->Numero, 8);
    venda.NaturezaOperacao = QStringLiteral("VENDA");
    venda.CodigoModelo = QStringLiteral("65");
    venda.Serie = numeracao->Serie;
    venda.Numero = Zeros(numeracao->Numero, 9);
    venda.DataHoraEmissao = DateTimeFromQDateTime(agora);
    venda.TipoOperacao = 1;
    venda.CodigoMunicipio = empresa.CodigoIbgeCidade;
    venda.IdEmpresa = empresa.Id;
    venda.IdNfceMovimento = m_session.Movimento()->Id;
    venda.StatusNota = 1;
    TController::ExecutarMetodo(kVenda, QStringLiteral("Insere"), {&venda}, kPut, kObjeto);
    std::unique_ptr<TVO> stored = TController::TakeObjetoRetorno();
    auto* cabecalho = dynamic_cast<TNfeCabecalhoVO*>(stored.get());
    if (!cabecalho || cabecalho->Id <= 0)
        return Fail(QStringLiteral("header not stored"));

    m_lastSaleId = cabecalho->Id;

    long double total = 0;
    long double icmsTotal = 0;
    for (int numero = 1; numero <= items; ++numero) {
        const std::unique_ptr<TNfeDetalheVO> item = ComposeItem(cabecalho->Id, numero);
        const std::unique_ptr<TNfeDetalheVO> detalhe = InsertItem(*item);
        if (!detalhe)
            return Fail(QStringLiteral("item %1 of sale %2 not stored").arg(numero).arg(cabecalho->Id));
        total += detalhe->ValorTotal;
        icmsTotal += item->NfeDetalheImpostoIcmsVO->ValorIcms;
    }

    TNfeFormaPagamentoVO pagamento;
    pagamento.IdNfeCabecalho = cabecalho->Id;
    pagamento.Forma = QStringLiteral("01");
    pagamento.Valor = total;
    TController::ExecutarMetodo(kFormaPagamento, QStringLiteral("Insere"), {&pagamento}, kPut, kBoolean);
    if (!TController::RetornoBoolean())
        return Fail(QStringLiteral("payment of sale %1 not stored").arg(cabecalho->Id));

    cabecalho->ValorTotalProdutos = total;
    cabecalho->ValorTotal = total;
    cabecalho->BaseCalculoIcms = total;
    cabecalho->ValorIcms = icmsTotal;
    cabecalho->StatusNota = 4;
    TController::ExecutarMetodo(kVenda, QStringLiteral("Altera"), {cabecalho}, QStringLiteral("POST"), kBoolean);
    if (!TController::RetornoBoolean())
        return Fail(QStringLiteral("sale %1 not closed").arg(cabecalho->Id));
    return true;
}

std::unique_ptr<TNfeDetalheVO> TTill::ComposeItem(int saleId, int number) {
    const TProdutoVO& produto = *m_products[static_cast<std::size_t>(m_nextProduct++) % m_products.size()];
    auto item = std::make_unique<TNfeDetalheVO>();
    item->NumeroItem = number;
    item->IdNfeCabecalho = saleId;
    item->IdProduto = produto.Id;
    item->Cfop = m_session.Configuracao()->Cfop;
    item->CodigoProduto = produto.Gtin;
    item->Gtin = produto.Gtin;
    item->NomeProduto = produto.Nome;
    item->Ncm = produto.Ncm;
    item->QuantidadeComercial = 1;
    item->QuantidadeTributavel = 1;
    item->ValorUnitarioComercial = ArredondaOuTrunca(QStringLiteral("A"), 2, produto.ValorVenda);
    item->ValorUnitarioTributavel = item->ValorUnitarioComercial;
    item->ValorBrutoProduto = item->ValorUnitarioComercial;
    item->ValorSubtotal = item->ValorBrutoProduto;
    item->ValorTotal = item->ValorSubtotal;
    TNfeDetalheImpostoIcmsVO& icms = *item->NfeDetalheImpostoIcmsVO;
    icms.CstIcms = QStringLiteral("00");
    icms.ModalidadeBcIcms = 3;
    icms.AliquotaIcms = produto.AliquotaIcmsPaf;
    icms.BaseCalculoIcms = item->ValorTotal;
    icms.ValorIcms = ArredondaOuTrunca(QStringLiteral("A"), 2, item->ValorTotal * produto.AliquotaIcmsPaf / 100);
    return item;
}

std::unique_ptr<TNfeDetalheVO> TTill::InsertItem(TNfeDetalheVO& item) {
    const auto start = std::chrono::steady_clock::now();
    TController::ExecutarMetodo(kVenda, QStringLiteral("InsereItem"), {&item}, kPut, kObjeto);
    std::unique_ptr<TNfeDetalheVO> stored = TakeAs<TNfeDetalheVO>(TController::TakeObjetoRetorno());
    m_itemMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!stored || stored->Id <= 0)
        return nullptr;
    return stored;
}

double TLoadFigures::ItemPercentile(double p) const {
    if (ItemMs.empty())
        return 0;
    // Nearest rank: the smallest value with at least p per cent of the calls at or below it.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(ItemMs.size()));
    const std::size_t index = static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(ItemMs.size()))) - 1;
    return ItemMs[index];
}

QString TLoadFigures::Summary() const {
    return QStringLiteral("%1 tills, %2 sales, %3 items in %4 s: %5 item inserts/s; item call p50 %6 ms, p90 %7 ms, "
                          "p99 %8 ms, max %9 ms; %10 errors")
        .arg(Tills)
        .arg(Sales)
        .arg(Items)
        .arg(Seconds, 0, 'f', 2)
        .arg(ItemsPerSecond(), 0, 'f', 0)
        .arg(ItemPercentile(50), 0, 'f', 2)
        .arg(ItemPercentile(90), 0, 'f', 2)
        .arg(ItemPercentile(99), 0, 'f', 2)
        .arg(ItemMs.empty() ? 0.0 : ItemMs.back(), 0, 'f', 2)
        .arg(Errors.size());
}

TLoadFigures RunTills(const std::vector<TTillServer>& servers, int tills, int sales, int items, const QString& login,
                      const QString& password) {
    struct TOutcome {
        int Sales = 0;
        std::vector<double> ItemMs;
        QStringList Errors;
    };
    std::vector<TOutcome> outcomes(static_cast<std::size_t>(tills));
    std::vector<std::unique_ptr<QThread>> threads;
    // Every till logs in first; the clock starts when the last one is ready.
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    for (int i = 0; i < tills; ++i) {
        const TTillServer& server = servers[static_cast<std::size_t>(i) % servers.size()];
        TOutcome& outcome = outcomes[static_cast<std::size_t>(i)];
        threads.emplace_back(QThread::create([&, server, i] {
            TTill till(server.Host, server.Port);
            const bool open = till.Open(login, password);
            ++ready;
            while (!go)
                QThread::msleep(1);
            for (int sale = 0; open && sale < sales; ++sale) {
                if (!till.Sell(items))
                    break;
                ++outcome.Sales;
            }
            outcome.ItemMs = till.ItemMs();
            for (const QString& error : till.Errors())
                outcome.Errors << QStringLiteral("till %1: %2").arg(i).arg(error);
        }));
        threads.back()->start();
    }
    while (ready < tills)
        QThread::msleep(1);
    const auto start = std::chrono::steady_clock::now();
    go = true;
    for (auto& thread : threads)
        thread->wait();
    TLoadFigures figures;
    figures.Tills = tills;
    figures.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (TOutcome& outcome : outcomes) {
        figures.Sales += outcome.Sales;
        figures.Items += static_cast<int>(outcome.ItemMs.size());
        figures.ItemMs.insert(figures.ItemMs.end(), outcome.ItemMs.begin(), outcome.ItemMs.end());
        figures.Errors += outcome.Errors;
    }
    std::sort(figures.ItemMs.begin(), figures.ItemMs.end());
    return figures;
}
