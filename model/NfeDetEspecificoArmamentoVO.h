/*
 * Weapon-specific data for one invoice detail line, linked by IdNfeDetalhe.
 */
#pragma once

#include "model/VO.h"

class TNfeDetEspecificoArmamentoVO final : public TVO {
    QUOR_VO(TNfeDetEspecificoArmamentoVO)

    int Id = 0;
    int IdNfeDetalhe = 0;
    int TipoArma = 0;
    QString NumeroSerieArma;
    QString NumeroSerieCano;
    QString Descricao;
    QString Persiste;
};
