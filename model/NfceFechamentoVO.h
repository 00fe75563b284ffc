/*
 * A payment type and long double amount, keyed to a movimento by IdNfceMovimento.
 */
#pragma once

#include "model/VO.h"

class TNfceFechamentoVO final : public TVO {
    QUOR_VO(TNfceFechamentoVO)

    int Id = 0;
    int IdNfceMovimento = 0;
    QString TipoPagamento;
    long double Valor = 0;
};
