/*
 * The plain data of one VENDEDOR row, with public members.
 */
#pragma once

#include "model/VO.h"

class TVendedorVO final : public TVO {
    QUOR_VO(TVendedorVO)

    int Id = 0;
    int IdColaborador = 0;
    /* Both long double members bind as Extended properties. */
    long double Comissao = 0;
    long double MetaVendas = 0;
};
