#pragma once

// Tills that sell through a real quor-server, for the load test, the
// benchmarks and the load scripts. A till is the client's own session
// (HTTP client, session id, operator login, configuration) and the till's
// own sale (sale/Sale.h), selling sales the way the sale screen does: the
// next number and the header, the items one by one, a cash payment of the
// total, the closing.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "controller/CallContext.h"
#include "controller/ErrorBox.h"
#include "model/NfeDetalheVO.h"
#include "model/ProdutoVO.h"
#include "sale/Sale.h"
#include "session/SessaoUsuario.h"

// Records what the controller layer would have shown to this till's operator.
class TTillErrorBox final : public TErrorBox {
public:
    void ShowError(const QString& caption, const QString& text) override { Shown << caption + ": " + text; }
    QStringList Shown;
};

class TTill {
public:
    // Made on the thread that sells: the session's HTTP client lives there.
    TTill(const QString& host, int port);
    ~TTill();
    TTill(const TTill&) = delete;
    TTill& operator=(const TTill&) = delete;

    // Logs the operator in under a fresh session id and loads what the sale
    // screen loads (movement, configuration, payment types, products).
    bool Open(const QString& login, const QString& password);
    // Sells one sale of `items` items; false at the first step that failed,
    // the sale then left as far as it got.
    bool Sell(int items);
    // The DANFE of the sale just closed (before Sell's Finish, so Sell
    // leaves the sale for it when asked): its invoice authorized first.
    // Timed in DanfeMs.
    bool Danfe();
    const std::vector<double>& DanfeMs() const { return m_danfeMs; }
    // Sell leaves the closed sale to the caller (Danfe, then Finish) instead of finishing it.
    void KeepClosedSale(bool keep) { m_keepClosed = keep; }
    void Finish() { m_sale.Finish(); }
    // Starts a sale and leaves it open, for items inserted one by one (InsertItem).
    bool StartSale();
    // The next item of the open sale as the sale composes it (quantity 1, the
    // next product of the catalogue), not stored.
    std::unique_ptr<TNfeDetalheVO> ComposeItem();
    // One "InsereItem" call of the item as it is, timed and not kept by the
    // sale; the stored item, or none.
    std::unique_ptr<TNfeDetalheVO> InsertItem(TNfeDetalheVO& item);
    // The id of the last sale header stored.
    int LastSaleId() const { return m_lastSaleId; }
    // The time of each "InsereItem" call, in milliseconds.
    const std::vector<double>& ItemMs() const { return m_itemMs; }
    // What went wrong, in order (empty when every call succeeded).
    const QStringList& Errors() const { return m_box.Shown; }

private:
    bool Fail(const QString& message);

    TSessaoUsuario m_session;
    TTillErrorBox m_box;
    TCallContextScope m_scope;
    TSale m_sale;
    std::vector<std::unique_ptr<TProdutoVO>> m_products;
    std::vector<double> m_itemMs;
    std::vector<double> m_danfeMs;
    bool m_keepClosed = false;
    int m_nextProduct = 0;
    int m_lastSaleId = 0;
};

// Where a till sends its calls.
struct TTillServer {
    QString Host = QStringLiteral("127.0.0.1");
    int Port = 0;
};

struct TLoadFigures {
    int Tills = 0;
    int Sales = 0;  // completed
    int Items = 0;  // stored through "InsereItem"
    double Seconds = 0;
    std::vector<double> ItemMs;  // every "InsereItem", sorted
    QStringList Errors;          // each prefixed with its till

    double ItemsPerSecond() const { return Seconds > 0 ? Items / Seconds : 0; }
    // The p-th percentile (0 to 100) of the item calls, in milliseconds.
    double ItemPercentile(double p) const;
    // One line of figures for a person to read.
    QString Summary() const;
};

// Runs `tills` tills at once, each on a thread of its own and logged in with
// its own session, till i on servers[i % servers.size()], each selling
// `sales` sales of `items` items; with `danfe`, each closed sale's DANFE is
// asked for too (its invoice authorized, or issued offline, first).
TLoadFigures RunTills(const std::vector<TTillServer>& servers, int tills, int sales, int items, const QString& login,
                      const QString& password, bool danfe = false);
