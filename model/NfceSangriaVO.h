/*
 * One NFCE_SANGRIA row: key, movement id, date, amount and note.
 */
#pragma once

#include "model/VO.h"

class TNfceSangriaVO final : public TVO {
    QUOR_VO(TNfceSangriaVO)

    int Id = 0;
    int IdNfceMovimento = 0;
    TDateTime DataSangria = 0;
    long double Valor = 0;
    QString Observacao;
};
