/*
 * Value object for a referenced invoice; CodigoUf and NumeroNf are ints, and AnoMes, Modelo and
 * Serie are text.
 */
#pragma once

#include "model/VO.h"

class TNfeNfReferenciadaVO final : public TVO {
    QUOR_VO(TNfeNfReferenciadaVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    int CodigoUf = 0;
    QString AnoMes;
    QString Cnpj;
    QString Modelo;
    QString Serie;
    int NumeroNf = 0;
    QString Persiste;
};
