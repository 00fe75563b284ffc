/*
 * Fuel-specific data for one invoice detail line, linked by IdNfeDetalhe. Quantities and CIDE
 * values are kept as long double.
 */
#pragma once

#include "model/VO.h"

class TNfeDetEspecificoCombustivelVO final : public TVO {
    QUOR_VO(TNfeDetEspecificoCombustivelVO)

    int Id = 0;
    int IdNfeDetalhe = 0;
    int CodigoAnp = 0;
    QString Codif;
    long double QuantidadeTempAmbiente = 0;
    QString UfConsumo;
    long double BaseCalculoCide = 0;
    long double AliquotaCide = 0;
    long double ValorCide = 0;
    QString Persiste;
};
