/*
 * Record with an integer id and three text members: login, senha and nivel.
 */
#pragma once

#include "model/VO.h"

class TNfceOperadorVO final : public TVO {
    QUOR_VO(TNfceOperadorVO)

    int Id = 0;
    QString Login;
    QString Senha;
    QString NivelAutorizacao;
};
