/*
 * Value object pairing a company id and a series text with an integer number.
 */
#pragma once

#include "model/VO.h"

class TNfeNumeroVO final : public TVO {
    QUOR_VO(TNfeNumeroVO)

    int Id = 0;
    int IdEmpresa = 0;
    QString Serie;
    int Numero = 0;
};
