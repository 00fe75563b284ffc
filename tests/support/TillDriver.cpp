/*
 * Drives a client session against a running server the way a till does. Open logs in and caches
 * the product catalogue; Sell starts a sale, composes and sells items cycling through that
 * catalogue, pays in cash and closes it; Danfe asks for the closed sale's document. Every failure
 * goes through Fail into the till's error box, so Errors holds the driver's own messages beside
 * what the controller layer shows. Item and DANFE calls are timed per till. RunTills runs many
 * tills on threads, releases them together once all have logged in, and merges their timings into
 * sorted TLoadFigures.
 */
#include "support/TillDriver.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "controller/Controller.h"
#include "model/NfeDetalheVO.h"
#include "util/QuorError.h"

namespace {

const QString kVenda = QStringLiteral("VendaController.TVendaController");
const QString kProduto = QStringLiteral("ProdutoController.TProdutoController");

// Hands ownership to a pointer of the derived type only when the dynamic type matches; on a
// mismatch it returns null and the object is destroyed with the by-value argument.
template <class T>
std::unique_ptr<T> TakeAs(std::unique_ptr<TVO> object) {
    if (!dynamic_cast<T*>(object.get()))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Relies on declaration order: m_session is declared before m_scope and m_sale, so both are built
// from a session that already exists.
TTill::TTill(const QString& host, int port) : m_scope(m_session.Contexto()), m_sale(m_session) {
    m_session.DefinirServidor(host, port);
    // Points the session's context at this till's box, so errors the controller layer shows during
    // this till's calls land in Shown.
    m_session.Contexto().Box = &m_box;
}

TTill::~TTill() = default;

// Returns false so callers can write return Fail(...) at the failing step.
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
        TController::BuscarLista(kProduto, QStringLiteral("ConsultaLista"), {QStringLiteral("ID>0")}, "GET");
    // Drains the list from the front; an element that is not a TProdutoVO is dropped when product
    // goes out of scope, and a typed one is released into m_products.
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

bool TTill::StartSale() {
    // Finish comes before Start so that whatever an earlier Sell left in m_sale, failed or kept
    // closed, is not carried into this one.
    m_sale.Finish();
    if (const TSaleResult started = m_sale.Start(); !started)
        return Fail(started.Message());
    // Updated only after a successful start; the failure messages below quote it.
    m_lastSaleId = m_sale.Header()->Id;
    return true;
}

bool TTill::Sell(int items) {
    if (!StartSale())
        return false;
    for (int number = 1; number <= items; ++number) {
        std::unique_ptr<TNfeDetalheVO> item = ComposeItem();
        if (!item)
            return false;
        // Only SellItem is timed, not composing. The time is pushed before the result is checked,
        // so a failed call is counted in ItemMs too.
        const auto start = std::chrono::steady_clock::now();
        const TSaleResult sold = m_sale.SellItem(std::move(item));
        m_itemMs.push_back(MsSince(start));
        if (!sold)
            return Fail(QStringLiteral("item %1 of sale %2: %3").arg(number).arg(m_lastSaleId).arg(sold.Message()));
    }
    // Cash, for what is due.
    TNfceTipoPagamentoVO cash;
    cash.Codigo = QStringLiteral("01");
    cash.PermiteTroco = QStringLiteral("S");
    // The cash type's Id comes from the session's payment types with the same code; with no match
    // it keeps its default, and with several the last one wins.
    if (const TObjectList<TNfceTipoPagamentoVO>* types = m_session.ListaTipoPagamento())
        for (const TNfceTipoPagamentoVO* type : *types)
            if (type->Codigo == cash.Codigo)
                cash.Id = type->Id;
    if (const TSaleResult paid = m_sale.AddPayment(cash); !paid)
        return Fail(QStringLiteral("sale %1: %2").arg(m_lastSaleId).arg(paid.Message()));
    if (const TSaleResult closed = m_sale.Close(); !closed)
        return Fail(QStringLiteral("sale %1: %2").arg(m_lastSaleId).arg(closed.Message()));
    // With m_keepClosed the closed sale stays in m_sale for Danfe, and the caller calls Finish.
    if (!m_keepClosed)
        m_sale.Finish();
    return true;
}

bool TTill::Danfe() {
    const auto start = std::chrono::steady_clock::now();
    QString path;
    const TSaleResult drawn = m_sale.Danfe(path);
    m_danfeMs.push_back(MsSince(start));
    if (!drawn)
        return Fail(QStringLiteral("DANFE of sale %1: %2").arg(m_lastSaleId).arg(drawn.Message()));
    return true;
}

std::unique_ptr<TNfeDetalheVO> TTill::ComposeItem() {
    // Needs a successful Open, so that m_products is not empty. The products are taken in turn:
    // with 3 products, calls 0 to 4 take products 0, 1, 2, 0, 1.
    const TProdutoVO& produto = *m_products[static_cast<std::size_t>(m_nextProduct++) % m_products.size()];
    try {
        return m_sale.ComposeItem(produto, 1);
    } catch (const EQuorError& error) {
        Fail(error.Message());
        return nullptr;
    }
}

std::unique_ptr<TNfeDetalheVO> TTill::InsertItem(TNfeDetalheVO& item) {
    const auto start = std::chrono::steady_clock::now();
    // Goes through the controller directly rather than m_sale, so the sale does not keep the item.
    // The stored copy is taken from the controller's return slot.
    TController::ExecutarMetodo(kVenda, QStringLiteral("InsereItem"), {&item}, QStringLiteral("PUT"),
                                QStringLiteral("Objeto"));
    std::unique_ptr<TNfeDetalheVO> stored = TakeAs<TNfeDetalheVO>(TController::TakeObjetoRetorno());
    m_itemMs.push_back(MsSince(start));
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
                      const QString& password, bool danfe) {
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
        // Tills are spread round-robin over servers, so servers must not be empty. For example, 5
        // tills on 2 servers put tills 0, 2 and 4 on the first server.
        const TTillServer& server = servers[static_cast<std::size_t>(i) % servers.size()];
        TOutcome& outcome = outcomes[static_cast<std::size_t>(i)];
        // server and i are copied, and the rest is captured by reference. Each thread writes only
        // its own element of outcomes, which was sized up front and never resizes, so no lock is
        // needed.
        threads.emplace_back(QThread::create([&, server, i] {
            TTill till(server.Host, server.Port);
            const bool open = till.Open(login, password);
            till.KeepClosedSale(danfe);
            // ready is counted even when Open failed, so a till that cannot log in does not hold
            // back the start; its sale loop then runs no sales.
            ++ready;
            while (!go)
                QThread::msleep(1);
            for (int sale = 0; open && sale < sales; ++sale) {
                // A till stops at its first failure. A sale counts only once every step has
                // succeeded, including its DANFE when one is asked for.
                if (!till.Sell(items) || (danfe && !till.Danfe()))
                    break;
                // Ends the sale that KeepClosedSale(danfe) left open for Danfe.
                till.Finish();
                ++outcome.Sales;
            }
            outcome.ItemMs = till.ItemMs();
            for (const QString& error : till.Errors())
                outcome.Errors << QStringLiteral("till %1: %2").arg(i).arg(error);
        }));
        threads.back()->start();
    }
    // The clock starts only after every till is ready, so Seconds leaves out login and catalogue
    // loading.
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
        // Items counts timed calls, one per entry of ItemMs.
        figures.Items += static_cast<int>(outcome.ItemMs.size());
        figures.ItemMs.insert(figures.ItemMs.end(), outcome.ItemMs.begin(), outcome.ItemMs.end());
        figures.Errors += outcome.Errors;
    }
    // Sorted once here for ItemPercentile and for the maximum in Summary.
    std::sort(figures.ItemMs.begin(), figures.ItemMs.end());
    return figures;
}
