/*
 * Value object holding one PIS tax record of an invoice item, with one member per column declared
 * in Describe.
 */
#pragma once

#include "model/VO.h"

class TNfeDetalheImpostoPisVO final : public TVO {
    QUOR_VO(TNfeDetalheImpostoPisVO)

    int Id = 0;
    int IdNfeDetalhe = 0;
    QString CstPis;
    long double QuantidadeVendida = 0;
    long double ValorBaseCalculoPis = 0;
    long double AliquotaPisPercentual = 0;
    long double AliquotaPisReais = 0;
    long double ValorPis = 0;
    QString Persiste;
};
