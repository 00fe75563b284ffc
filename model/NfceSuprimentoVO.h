/*
 * One NFCE_SUPRIMENTO row: key, movement id, date, amount and note.
 */
#pragma once

#include "model/VO.h"

class TNfceSuprimentoVO final : public TVO {
    QUOR_VO(TNfceSuprimentoVO)

    int Id = 0;
    int IdNfceMovimento = 0;
    TDateTime DataSuprimento = 0;
    long double Valor = 0;
    QString Observacao;
};
