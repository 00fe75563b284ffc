/*
 * Medicine-specific data for one invoice detail line: only the maximum consumer price.
 */
#pragma once

#include "model/VO.h"

class TNfeDetEspecificoMedicamentoVO final : public TVO {
    QUOR_VO(TNfeDetEspecificoMedicamentoVO)

    int Id = 0;
    int IdNfeDetalhe = 0;
    long double PrecoMaximoConsumidor = 0;
    QString Persiste;
};
