/*
 * Value object for an invoice's billing summary: a text Numero plus original, discount and net
 * values held as long double.
 */
#pragma once

#include "model/VO.h"

class TNfeFaturaVO final : public TVO {
    QUOR_VO(TNfeFaturaVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    QString Numero;
    long double ValorOriginal = 0;
    long double ValorDesconto = 0;
    long double ValorLiquido = 0;
    QString Persiste;
};
