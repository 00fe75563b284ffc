#pragma once

#include <QString>
#include <functional>

#include "controller/AccessRights.h"

class THttpClient;
class TErrorBox;

// What a controller call needs to know about the one who makes it. The
// controller layer reads this and nothing above it: the client's session fills
// one at start-up, and each worker of the application server fills its own, so
// a call on a worker never reaches the client's session, its settings file or
// the network.
//
// A context is borrowed, never owned, by whoever makes it current, and what it
// points to is borrowed too.
struct TCallContext {
    // 2: the named controller runs in this process; 3: the call is a REST
    // request to BaseUrl; any other count: no call runs.
    int Tiers = 0;
    // The application server's base URL, ending with "/", and the session id
    // placed after it (empty until an operator logs in).
    QString BaseUrl;
    QString SessionId;
    // The client through which three-tier calls go; none on a server worker.
    THttpClient* Http = nullptr;
    // Where this caller's errors are shown; nullptr: the process's box
    // (ErrorBox::Install). A server worker captures its errors here.
    TErrorBox* Box = nullptr;
    // The id of the caller's sale in progress, 0 when there is none. Operations
    // that act on "the sale" and receive no sale id take it from here; with no
    // provider there is no sale.
    std::function<int()> CurrentSale;
    // The settings file of the process that runs the call: the client's in two
    // tiers, the server's on a worker. Fiscal secrets (the CSC) are read from
    // it when a DANFE is rendered. Empty: QuorPDV.ini beside the program.
    QString SettingsFile;
    // On a server worker: whether the caller's session holds a stored sale
    // (started it through the server, or took it back with its proof). Unset
    // in two tiers, where the till works on its own database and every sale
    // is its own.
    std::function<bool(int)> HoldsSale;
    // Who the caller is, for the rules of the sale that depend on it (a
    // discount past the limit needs a supervisor). A server worker sets it for
    // each request; in two tiers the till answers for its own database.
    TRole CallerRole = TRole::Administrator;
    // The share of a sale's gross value, in percent, that a cashier may give
    // as discount without a supervisor (the server's --discount-limit).
    int CashierDiscountLimitPercent = 100;

    int CurrentSaleId() const { return CurrentSale ? CurrentSale() : 0; }
    bool CallerHoldsSale(int saleId) const { return !HoldsSale || HoldsSale(saleId); }

    // The context of the calling thread: the one made current on it, or else
    // the process's default; nullptr when there is neither.
    static TCallContext* Current();
    // Makes pContext the calling thread's own (nullptr: the thread falls back
    // on the default). A server worker sets one for each thread.
    static void SetCurrent(TCallContext* pContext);
    // The context of every thread that has none of its own. The client's
    // session sets it when it is created; the server sets none.
    static void SetProcessDefault(TCallContext* pContext);
};

// Makes a context the calling thread's own for the scope's lifetime and then
// puts back what the thread had before.
class TCallContextScope {
public:
    explicit TCallContextScope(TCallContext& context);
    ~TCallContextScope();
    TCallContextScope(const TCallContextScope&) = delete;
    TCallContextScope& operator=(const TCallContextScope&) = delete;

private:
    TCallContext* m_previous;
};
