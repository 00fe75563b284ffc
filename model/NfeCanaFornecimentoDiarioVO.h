/*
 * One daily row under an NFE_CANA record: the day as text plus four quantities.
 */
#pragma once

#include "model/VO.h"

class TNfeCanaFornecimentoDiarioVO final : public TVO {
    QUOR_VO(TNfeCanaFornecimentoDiarioVO)

    int Id = 0;
    int IdNfeCana = 0;
    QString Dia;
    long double Quantidade = 0;
    long double QuantidadeTotalMes = 0;
    long double QuantidadeTotalAnterior = 0;
    long double QuantidadeTotalGeral = 0;
};
