/*
 * One referenced fiscal-coupon row tied to an invoice header. Ints start at 0 and the date starts
 * as the zero TDateTime.
 */
#pragma once

#include "model/VO.h"

class TNfeCupomFiscalReferenciadoVO final : public TVO {
    QUOR_VO(TNfeCupomFiscalReferenciadoVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    QString ModeloDocumentoFiscal;
    int NumeroOrdemEcf = 0;
    int Coo = 0;
    TDateTime DataEmissaoCupom = 0;
    int NumeroCaixa = 0;
    QString NumeroSerieEcf;
    QString Persiste;
};
