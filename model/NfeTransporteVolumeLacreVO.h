/*
 * Holds one lacre of a transport volume, keyed to it by IdNfeTransporteVolume.
 */
#pragma once

#include "model/VO.h"

class TNfeTransporteVolumeLacreVO final : public TVO {
    QUOR_VO(TNfeTransporteVolumeLacreVO)

    int Id = 0;
    int IdNfeTransporteVolume = 0;
    QString Numero;
    QString Persiste;
};
