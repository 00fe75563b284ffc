/*
 * One shift: key, description, and start and end hours as text.
 */
#pragma once

#include "model/VO.h"

class TNfceTurnoVO final : public TVO {
    QUOR_VO(TNfceTurnoVO)

    int Id = 0;
    QString Descricao;
    QString HoraInicio;
    QString HoraFim;
};
