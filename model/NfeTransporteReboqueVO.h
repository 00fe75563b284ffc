/*
 * Holds one item of TNfeTransporteVO's reboque list: plate, Uf and Rntc.
 */
#pragma once

#include "model/VO.h"

class TNfeTransporteReboqueVO final : public TVO {
    QUOR_VO(TNfeTransporteReboqueVO)

    int Id = 0;
    int IdNfeTransporte = 0;
    QString Placa;
    QString Uf;
    QString Rntc;
    QString Persiste;
};
