/*
 * ICMS tax data for one invoice detail line, linked by IdNfeDetalhe. It holds four int codes, two
 * string codes, one UF string and a long run of long double rates, bases and values.
 */
#pragma once

#include "model/VO.h"

class TNfeDetalheImpostoIcmsVO final : public TVO {
    QUOR_VO(TNfeDetalheImpostoIcmsVO)

    int Id = 0;
    int IdNfeDetalhe = 0;
    int OrigemMercadoria = 0;
    QString CstIcms;
    QString Csosn;
    int ModalidadeBcIcms = 0;
    /* Every rate, percentage, base and value from here down to PercentualBcOperacaoPropria is long
       double, matching the AmountFormat registrations in Describe. */
    long double TaxaReducaoBcIcms = 0;
    long double BaseCalculoIcms = 0;
    long double AliquotaIcms = 0;
    long double ValorIcms = 0;
    long double ValorIcmsOperacao = 0;
    long double PercentualDiferimento = 0;
    long double ValorIcmsDiferido = 0;
    int MotivoDesoneracaoIcms = 0;
    long double ValorIcmsDesonerado = 0;
    int ModalidadeBcIcmsSt = 0;
    long double PercentualMvaIcmsSt = 0;
    long double PercentualReducaoBcIcmsSt = 0;
    long double ValorBaseCalculoIcmsSt = 0;
    long double AliquotaIcmsSt = 0;
    long double ValorIcmsSt = 0;
    long double ValorBcIcmsStRetido = 0;
    long double ValorIcmsStRetido = 0;
    long double ValorBcIcmsStDestino = 0;
    long double ValorIcmsStDestino = 0;
    long double AliquotaCreditoIcmsSn = 0;
    long double ValorCreditoIcmsSn = 0;
    long double PercentualBcOperacaoPropria = 0;
    QString UfSt;
    QString Persiste;
};
