/*
 * Value object holding the access key of an invoice that an invoice header references.
 */
#pragma once

#include "model/VO.h"

class TNfeReferenciadaVO final : public TVO {
    QUOR_VO(TNfeReferenciadaVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    QString ChaveAcesso;
    QString Persiste;
};
