/*
 * Declares one volume of a transport entry, keyed by IdNfeTransporte, with weights as long double
 * and an owned list of lacres.
 */
#pragma once

#include "model/NfeTransporteVolumeLacreVO.h"
#include "model/VO.h"

class TNfeTransporteVolumeVO final : public TVO {
    QUOR_VO(TNfeTransporteVolumeVO)

    TNfeTransporteVolumeVO();

    int Id = 0;
    int IdNfeTransporte = 0;
    int Quantidade = 0;
    QString Especie;
    QString Marca;
    QString Numeracao;
    long double PesoLiquido = 0;
    long double PesoBruto = 0;
    QString Persiste;
    std::unique_ptr<TObjectList<TNfeTransporteVolumeLacreVO>> ListaNfeTransporteVolumeLacreVO;
};
