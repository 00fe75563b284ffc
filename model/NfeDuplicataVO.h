/*
 * Value object for one installment of an invoice; DataVencimento starts at 0 as a TDateTime.
 */
#pragma once

#include "model/VO.h"

class TNfeDuplicataVO final : public TVO {
    QUOR_VO(TNfeDuplicataVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    QString Numero;
    TDateTime DataVencimento = 0;
    long double Valor = 0;
    QString Persiste;
};
