/*
 * IPI tax data for one invoice detail line, linked by IdNfeDetalhe.
 */
#pragma once

#include "model/VO.h"

class TNfeDetalheImpostoIpiVO final : public TVO {
    QUOR_VO(TNfeDetalheImpostoIpiVO)

    int Id = 0;
    int IdNfeDetalhe = 0;
    QString EnquadramentoIpi;
    QString CnpjProdutor;
    QString CodigoSeloIpi;
    /* The seal quantity is an int, while the taxable-unit quantity below is long double. Describe
       gives them different formats accordingly. */
    int QuantidadeSeloIpi = 0;
    QString EnquadramentoLegalIpi;
    QString CstIpi;
    long double ValorBaseCalculoIpi = 0;
    long double AliquotaIpi = 0;
    long double QuantidadeUnidadeTributavel = 0;
    long double ValorUnidadeTributavel = 0;
    long double ValorIpi = 0;
    QString Persiste;
};
