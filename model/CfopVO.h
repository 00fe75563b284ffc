/*
 * One CFOP row: integers start at zero and texts start empty.
 */
#pragma once

#include "model/VO.h"

class TCfopVO final : public TVO {
    QUOR_VO(TCfopVO)

    int Id = 0;
    int Cfop = 0;
    QString Descricao;
    QString Aplicacao;
};
