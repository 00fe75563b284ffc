/*
 * Declares a product unit: Sigla, Descricao and PodeFracionar, all as text.
 */
#pragma once

#include "model/VO.h"

class TUnidadeProdutoVO final : public TVO {
    QUOR_VO(TUnidadeProdutoVO)

    int Id = 0;
    QString Sigla;
    QString Descricao;
    QString PodeFracionar;
};
