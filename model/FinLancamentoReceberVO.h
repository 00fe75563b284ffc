/*
 * Receivable entry that owns its instalments. Amounts and rates are long double, and dates are
 * TDateTime.
 */
#pragma once

#include "model/FinParcelaReceberVO.h"
#include "model/VO.h"

class TFinLancamentoReceberVO final : public TVO {
    QUOR_VO(TFinLancamentoReceberVO)

    TFinLancamentoReceberVO();

    int Id = 0;
    int IdFinDocumentoOrigem = 0;
    int IdCliente = 0;
    int QuantidadeParcela = 0;
    long double ValorTotal = 0;
    long double ValorAReceber = 0;
    TDateTime DataLancamento = 0;
    QString NumeroDocumento;
    TDateTime PrimeiroVencimento = 0;
    long double TaxaComissao = 0;
    long double ValorComissao = 0;
    int IntervaloEntreParcelas = 0;
    QString CodigoModuloLcto;
    /* Owns the instalments. The constructor sets it to an empty list. */
    std::unique_ptr<TObjectList<TFinParcelaReceberVO>> ListaParcelaReceberVO;
};
