/*
 * One instalment of a receivable entry: link ids, three dates, a value with rates and values for
 * interest, fine and discount, and boleto fields.
 */
#pragma once

#include "model/VO.h"

class TFinParcelaReceberVO final : public TVO {
    QUOR_VO(TFinParcelaReceberVO)

    int Id = 0;
    /* Ids default to zero. */
    int IdContaCaixa = 0;
    int IdFinLancamentoReceber = 0;
    int IdFinStatusParcela = 0;
    int NumeroParcela = 0;
    TDateTime DataEmissao = 0;
    TDateTime DataVencimento = 0;
    TDateTime DescontoAte = 0;
    long double Valor = 0;
    long double TaxaJuro = 0;
    long double TaxaMulta = 0;
    long double TaxaDesconto = 0;
    long double ValorJuro = 0;
    long double ValorMulta = 0;
    long double ValorDesconto = 0;
    QString EmitiuBoleto;
    QString BoletoNossoNumero;
};
