#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "fiscal/Money.h"
#include "fiscal/SaleMath.h"
#include "model/NfceTipoPagamentoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/ProdutoVO.h"
#include "sale/TillEntry.h"
#include "sale/VendaEmAndamento.h"

class TSessaoUsuario;

// What a step of the sale came to: done, or refused with the reason in the
// operator's words. The sale never shows anything itself; the screen (or
// whoever drives the sale) shows the message.
class [[nodiscard]] TSaleResult {
public:
    static TSaleResult Done() { return TSaleResult(QString(), false); }
    static TSaleResult Refused(const QString& pMessage) { return TSaleResult(pMessage, false); }
    // Refused until a supervisor approves (TSale::ApproveDiscount); then the same step goes through.
    static TSaleResult SupervisorNeeded(const QString& pMessage) { return TSaleResult(pMessage, true); }

    bool Ok() const { return m_message.isEmpty(); }
    explicit operator bool() const { return Ok(); }
    const QString& Message() const { return m_message; }
    bool NeedsSupervisor() const { return m_supervisor; }

private:
    TSaleResult(const QString& pMessage, bool pSupervisor) : m_message(pMessage), m_supervisor(pSupervisor) {}
    QString m_message;
    bool m_supervisor;
};

// A card or PIX payment's details for the invoice's card group, as the
// cashier reads them off a terminal that the till does not drive: the brand
// (tBand, "01" Visa … "99" other) and the authorization code, both optional.
struct TCardDetails {
    QString Brand;
    QString Authorization;
};

// The till's sale, without widgets: it starts a sale (the next number, the
// access key with a random cNF, the header stored), adds items priced by the
// sale's arithmetic (fiscal/SaleMath) and keeps what the server stored, takes
// one or several payments, closes the sale, hands out its DANFE once closed,
// and takes back a sale that the till left open. Every call goes through the
// controller layer, so the same sale runs in two and in three tiers.
//
// The sale lives in the session (its VendaAtual), because the controller
// layer's call context names the caller's sale from there. The totals are
// always the sums of the stored items (SaleMath::Totals), with the sale's
// discount and expenses spread over them exactly as the server spreads them
// when it closes the sale, so the screen shows the cent that the DANFE prints.
//
// The order is the server's: items, payments that cover the total, the
// closing ("Altera" with StatusNota 4, which the server turns into the
// closing of the sale), and only then the DANFE. A closing that the server did
// not confirm is kept and sent again before the next sale starts.
class TSale {
public:
    enum class TState { None, Open, Closed };

    explicit TSale(TSessaoUsuario& pSession);
    ~TSale();
    TSale(const TSale&) = delete;
    TSale& operator=(const TSale&) = delete;

    // The till's settings file, where the open sale is kept from the moment
    // the header is stored until the closing is confirmed; empty: kept nowhere.
    void SetTillFile(const QString& pFile) { m_tillFile = pFile; }
    const QString& TillFile() const { return m_tillFile; }

    TState State() const;
    bool InProgress() const { return State() == TState::Open; }
    // The sale's header as the server stored it, with the kept items and
    // payments and the totals written from them; nullptr without a sale.
    const TNfeCabecalhoVO* Header() const;
    // The stored items, in the order they were added.
    std::vector<const TNfeDetalheVO*> Items() const;
    // The item stored last, or nullptr.
    const TNfeDetalheVO* LastItem() const;
    // The number of the last item numbered in this sale (the next gets one more).
    int ItemCounter() const { return m_itemCounter; }
    // The payments recorded for the sale, reversed ones included.
    std::vector<const TNfeFormaPagamentoVO*> Payments() const;
    // The closed header that the server did not confirm, or nullptr.
    const TNfeCabecalhoVO* PendingClosing() const { return m_pendingClosing.get(); }

    // Starting: the closing left pending is sent first, then the next number
    // is taken, the header made and stored ("Insere").
    TSaleResult Start();
    // The header of a new sale, not yet stored: the next number
    // ("NfeNumeroController/ConsultaObjeto/1=1"), the key with a random cNF.
    TSaleResult PrepareHeader();
    // The item counter and the sale's discount and expenses back to zero.
    void ResetCounters();
    // Sends the pending closing again; done when there was none or the server confirmed it now.
    TSaleResult ResendPendingClosing();

    // ---- The entry field of the sale screen ----
    // The till's own settings: how its scale labels read, and the share of the
    // sale (in percent) that a cashier may give as discount before a
    // supervisor must approve it.
    void SetScaleLabels(const TillEntry::TScaleLabels& pLabels) { m_scaleLabels = pLabels; }
    // Both from the till's settings file: [Balanca] (see TillEntry) and [PDV] LimiteDesconto (percent, 10 by default).
    void ReadTillSettings(const QString& pSettingsFile);
    void SetDiscountLimitPercent(int pPercent) { m_discountLimitPercent = pPercent; }
    int DiscountLimitPercent() const { return m_discountLimitPercent; }
    // What the entry field hands over on Enter (see TillEntry): a code sells
    // one of its product, or the quantity typed before it; "3*" waits for the
    // code; a scale label sells the weight that it carries. A product sold by
    // weight read without one waits for it (AwaitingWeight), and the next
    // entry is its weight in kilograms. A sale is started first when none is open.
    TSaleResult Enter(const QString& pText);
    // The quantity typed as "3*", waiting for its code; 0 when none.
    long double PendingQuantity() const { return m_pendingQuantity; }
    // The product read without the weight it is sold by, or nullptr.
    const TProdutoVO* AwaitingWeight() const { return m_awaitingWeight.get(); }
    // Forgets a quantity or a product that waits (Esc on the entry field).
    void ClearEntry();
    // Sells the product whose GTIN or store code is pCode: pQuantity of it,
    // or, with 0, one of it (or the wait for its weight).
    TSaleResult AddByCode(const QString& pCode, long double pQuantity = 0);
    // Whether the product is sold by weight or in fractions (unit KG, or a unit that may be split).
    static bool SoldInFractions(const TProdutoVO& pProduct);

    // Adds pQuantity of the catalogue's product pProductId; a sale is started first when none is open.
    TSaleResult AddItem(int pProductId, long double pQuantity = 1);
    TSaleResult AddItem(const TProdutoVO& pProduct, long double pQuantity = 1);
    // The next item of the open sale for pProduct, priced (its number taken).
    // Throws EQuorError when the item cannot be priced.
    std::unique_ptr<TNfeDetalheVO> ComposeItem(const TProdutoVO& pProduct, long double pQuantity);
    // Stores a composed item ("InsereItem"); the server's copy is kept.
    TSaleResult SellItem(std::unique_ptr<TNfeDetalheVO> pItem);

    // ---- Changing the sale ----
    // Voids the item numbered pItemNumber ("CancelaItemVenda"): it leaves the
    // totals and the invoice, and stays listed as voided. Not once payments
    // are recorded: they would no longer match the total.
    TSaleResult VoidItem(int pItemNumber);
    // The items voided in this sale, in the order they were voided.
    std::vector<const TNfeDetalheVO*> VoidedItems() const;
    // Gives the open sale up ("CancelaVenda"): stored as cancelled, its
    // payments reversed, no invoice; the number is left to be voided.
    TSaleResult Cancel(const QString& pReason);

    // A discount on one item, or on the whole sale (spread over the items as
    // the invoice requires): an amount in reais, or with pPercent a share of
    // the item's value or of the sale's. Past the till's limit the result
    // asks for a supervisor (NeedsSupervisor). Not once payments are recorded.
    TSaleResult SetItemDiscount(int pItemNumber, long double pAmount, bool pPercent);
    TSaleResult SetSaleDiscount(long double pAmount, bool pPercent);
    // A supervisor's login approves discounts on this sale up to pUpTo in all ("AutorizaDesconto").
    TSaleResult ApproveDiscount(const QString& pLogin, const QString& pPassword, long double pUpTo);
    // The whole discount of the last one refused for want of a supervisor: what an approval must cover.
    long double DiscountAsked() const { return Money::FromCents(m_discountAsked); }
    // The discount on the sale as a whole, beyond the items' own.
    long double SaleDiscount() const { return m_discount; }

    // The sale's discount and expenses: the header carries only what is left
    // of the one after the other, and the server spreads it over the items.
    TSaleResult SetDiscountAndExpenses(long double pDiscount, long double pExpenses);
    long double Discount() const { return m_discount; }
    long double Expenses() const { return m_expenses; }
    // The invoice's totals: the items with the sale's discount and expenses
    // spread over them, summed. Zero without a sale.
    SaleMath::TTotals Totals() const;
    // The items' own sums, before the sale's discount and expenses.
    SaleMath::TTotals Subtotals() const;
    // Writes the totals into the header (after every change of items or discount).
    void UpdateTotals();
    long double Due() const { return Totals().Invoice; }
    long double Paid() const;
    // What is still to be paid; zero once the payments cover the total.
    long double Remaining() const;
    long double Change() const;
    bool Covered() const;

    // The customer named on the invoice (a CPF of 11 digits or a CNPJ of 14),
    // sent with the closing; an empty document leaves the sale anonymous.
    TSaleResult SetRecipient(const QString& pCpfCnpj, const QString& pName);

    // Whether the sale can go to payment: open, with items.
    TSaleResult ReadyToPay() const;
    // Records a payment of pAmount (0: what remains) of the type. Only a type
    // that gives change may pass the amount due.
    TSaleResult AddPayment(const TNfceTipoPagamentoVO& pType, long double pAmount = 0, const TCardDetails& pCard = {});
    // Removes a payment recorded for the open sale (its id as stored).
    TSaleResult RemovePayment(int pPaymentId);
    // The payments that count (not reversed).
    std::vector<const TNfeFormaPagamentoVO*> ActivePayments() const;

    // Closes the sale: "Altera" with StatusNota 4. Refused, the sale still
    // open, when the payments do not cover the total. A closing that the
    // server does not confirm is kept (PendingClosing) and the sale is over
    // for the till; the message says so.
    TSaleResult Close();
    // The DANFE of the closed sale ("GerarNFe"), drawn once the authority
    // authorized its invoice: its path in pPath. Refused before the sale has
    // closed, and while the invoice is not authorized. An invoice that the
    // authority rejected leaves the sale open again on the server (a new key
    // for the same number); the sale here is then open again too, with its
    // items and payments, to be closed once more.
    TSaleResult Danfe(QString& pPath);
    // The closed sale is done with: the till is free for the next one.
    void Finish();

    // ---- An issued invoice ----
    // Whether the authorized NFC-e named at the till can be asked to be
    // cancelled with this justification: no sale in progress, the invoice
    // among the DANFEs this till kept (pInvoice empty: the last one, else its
    // number), the justification as the authority takes it (15 to 255
    // characters). Checked before a supervisor is asked for a password.
    TSaleResult CheckInvoiceCancel(const QString& pInvoice, const QString& pReason) const;
    // Cancels that NFC-e with the tax authority (event 110111,
    // "CancelaNFeSupervisor"), approved on the spot by a supervisor's login
    // and password, which the server checks; the cashier stays logged in.
    // pNumber receives the invoice's number. Refused with the reason: a wrong
    // password or not a supervisor's, the deadline past, the authority's
    // rejection, an invoice not authorized yet.
    TSaleResult CancelInvoice(const QString& pInvoice, const QString& pReason, const QString& pLogin,
                              const QString& pPassword, int& pNumber);

    // The sale this till left open, as its settings file keeps it; none while
    // a sale of this run is open or a closing waits.
    std::optional<TVendaEmAndamento> KeptSale() const;
    // Takes the kept sale back ("RetomaVenda"): its items, payments and item counter.
    TSaleResult Resume(const TVendaEmAndamento& pKept);
    void ForgetKept();

private:
    TNfeCabecalhoVO* Current() const;
    // The sale as the server stores it now, with its items and payments; nullptr when it did not answer.
    std::unique_ptr<TNfeCabecalhoVO> ReadStored(int pId) const;
    // The stored copy becomes the session's sale.
    void TakeStored(std::unique_ptr<TNfeCabecalhoVO> pStored);
    void Keep();
    // The sale released: no sale in the session, the till open.
    void Release();
    // Refused while payments are recorded: items and discounts are settled before paying.
    TSaleResult RefuseOncePaid() const;
    // Refused past the till's discount limit, unless a supervisor approved that much.
    TSaleResult CheckDiscountLimit(long double pSaleDiscount);
    // The whole discount that the sale would carry: the items' own and the sale's.
    long double ItemDiscounts() const;
    TSaleResult AddScaleLabel(const TillEntry::TEntry& pEntry);
    // The access key of the kept DANFE of the invoice named at the till, with the checks of CheckInvoiceCancel.
    TSaleResult InvoiceToCancel(const QString& pInvoice, const QString& pReason, QString& pKey) const;

    TSessaoUsuario& m_session;
    QString m_tillFile;
    // A header made by PrepareHeader that Start has not stored yet.
    std::unique_ptr<TNfeCabecalhoVO> m_prepared;
    std::unique_ptr<TNfeCabecalhoVO> m_pendingClosing;
    const TNfeDetalheVO* m_lastItem = nullptr;
    int m_itemCounter = 0;
    long double m_discount = 0;
    long double m_expenses = 0;
    bool m_closed = false;
    std::vector<std::unique_ptr<TNfeDetalheVO>> m_voided;
    TillEntry::TScaleLabels m_scaleLabels;
    int m_discountLimitPercent = 10;
    // What a supervisor approved for this sale, in cents.
    qint64 m_approvedDiscount = 0;
    qint64 m_discountAsked = 0;
    long double m_pendingQuantity = 0;
    std::unique_ptr<TProdutoVO> m_awaitingWeight;
};
