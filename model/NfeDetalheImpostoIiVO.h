/*
 * Import-tax data for one invoice detail line. It holds four long double amounts linked by
 * IdNfeDetalhe.
 */
#pragma once

#include "model/VO.h"

class TNfeDetalheImpostoIiVO final : public TVO {
    QUOR_VO(TNfeDetalheImpostoIiVO)

    int Id = 0;
    int IdNfeDetalhe = 0;
    long double ValorBcIi = 0;
    long double ValorDespesasAduaneiras = 0;
    long double ValorImpostoImportacao = 0;
    long double ValorIof = 0;
    QString Persiste;
};
