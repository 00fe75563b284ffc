/*
 * Value object for a referenced process: an identifier, its origin and Persiste, all held as text.
 */
#pragma once

#include "model/VO.h"

class TNfeProcessoReferenciadoVO final : public TVO {
    QUOR_VO(TNfeProcessoReferenciadoVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    QString Identificador;
    QString Origem;
    QString Persiste;
};
