#pragma once

#include "model/VO.h"

// Where the invoices of the store stand with the tax authority, as the process
// that transmits sees it: not a table, the answer of
// VendaController/SituacaoAutorizador for the till's status line.
class TSituacaoAutorizadorVO final : public TVO {
    QUOR_VO(TSituacaoAutorizadorVO)

    int Id = 0;
    // When the authority stopped answering (ISO 8601, UTC); empty while it answers.
    QString ForaDesde;
    QString Motivo;
    // Offline invoices waiting for the authority, and those it rejected after the sale.
    int Pendentes = 0;
    int Rejeitadas = 0;
};
