/*
 * Plain record with an integer id, a text name and a date.
 */
#pragma once

#include "model/VO.h"

class TNfceCaixaVO final : public TVO {
    QUOR_VO(TNfceCaixaVO)

    int Id = 0;
    QString Nome;
    TDateTime DataCadastro = 0;
};
