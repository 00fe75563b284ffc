/*
 * Row of one referenced key, linked to an invoice header through IdNfeCabecalho.
 */
#pragma once

#include "model/VO.h"

class TNfeCteReferenciadoVO final : public TVO {
    QUOR_VO(TNfeCteReferenciadoVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    QString ChaveAcesso;
    QString Persiste;
};
