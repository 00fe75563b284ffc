/*
 * Value object for one ISSQN tax record of an invoice item; numbers start at 0 and strings start
 * empty, so a new instance is a zero-valued record.
 */
#pragma once

#include "model/VO.h"

class TNfeDetalheImpostoIssqnVO final : public TVO {
    QUOR_VO(TNfeDetalheImpostoIssqnVO)

    int Id = 0;
    /* Key back to the owning TNfeDetalheVO, which associates this record by matching
       ID_NFE_DETALHE to its own ID. */
    int IdNfeDetalhe = 0;
    long double BaseCalculoIssqn = 0;
    long double AliquotaIssqn = 0;
    long double ValorIssqn = 0;
    int MunicipioIssqn = 0;
    int ItemListaServicos = 0;
    long double ValorDeducao = 0;
    long double ValorOutrasRetencoes = 0;
    long double ValorDescontoIncondicionado = 0;
    long double ValorDescontoCondicionado = 0;
    long double ValorRetencaoIss = 0;
    int IndicadorExigibilidadeIss = 0;
    QString CodigoServico;
    int MunicipioIncidencia = 0;
    int PaisSevicoPrestado = 0;
    QString NumeroProcesso;
    int IndicadorIncentivoFiscal = 0;
    QString Persiste;
};
