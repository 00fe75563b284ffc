/*
 * One deduction row under an NFE_CANA record, holding a description and four amounts.
 */
#pragma once

#include "model/VO.h"

class TNfeCanaDeducoesSafraVO final : public TVO {
    QUOR_VO(TNfeCanaDeducoesSafraVO)

    int Id = 0;
    int IdNfeCana = 0;
    QString Decricao;
    long double ValorDeducao = 0;
    long double ValorFornecimento = 0;
    long double ValorTotalDeducao = 0;
    long double ValorLiquidoFornecimento = 0;
};
