/*
 * COFINS tax data for one invoice detail line, linked by IdNfeDetalhe.
 */
#pragma once

#include "model/VO.h"

class TNfeDetalheImpostoCofinsVO final : public TVO {
    QUOR_VO(TNfeDetalheImpostoCofinsVO)

    int Id = 0;
    int IdNfeDetalhe = 0;
    QString CstCofins;
    /* All monetary and quantity fields are long double. Describe pairs each of them with
       AmountFormat. */
    long double QuantidadeVendida = 0;
    long double BaseCalculoCofins = 0;
    long double AliquotaCofinsPercentual = 0;
    long double AliquotaCofinsReais = 0;
    long double ValorCofins = 0;
    QString Persiste;
};
