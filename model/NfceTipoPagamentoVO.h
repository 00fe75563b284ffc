/*
 * One payment type; its two flags are held as strings, not booleans.
 */
#pragma once

#include "model/VO.h"

class TNfceTipoPagamentoVO final : public TVO {
    QUOR_VO(TNfceTipoPagamentoVO)

    int Id = 0;
    QString Codigo;
    QString Descricao;
    QString PermiteTroco;
    QString GeraParcelas;
};
