/*
 * Declares a nivel de formacao row with its name, description and three grau codes.
 */
#pragma once

#include "model/VO.h"

class TNivelFormacaoVO final : public TVO {
    QUOR_VO(TNivelFormacaoVO)

    int Id = 0;
    QString Nome;
    QString Descricao;
    int GrauInstrucaoCaged = 0;
    int GrauInstrucaoSefip = 0;
    int GrauInstrucaoRais = 0;
};
