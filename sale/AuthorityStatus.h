#pragma once

#include <QDateTime>
#include <QString>

class TSituacaoAutorizadorVO;

// The till's status line about the tax authority: online, selling in
// contingency with so many invoices pending, or down since when; and the
// invoices it rejected after the sale, which the store must act on.
struct TAuthorityStatus {
    bool Known = false;   // the process that transmits answered
    bool Down = false;    // selling in contingency
    QDateTime DownSince;  // local time of this till
    int Pending = 0;
    int Rejected = 0;

    // The line, in the operator's words.
    QString Text() const;
    // Whether it asks for attention (down, or rejected invoices).
    bool Alert() const { return Down || Rejected > 0; }

    static TAuthorityStatus From(const TSituacaoAutorizadorVO& pSituacao);
    // Asks VendaController/SituacaoAutorizador; unknown, and nothing shown, when it does not answer.
    static TAuthorityStatus Ask();
};
