/*
 * Value object for a referenced rural producer invoice; it holds Cnpj and Cpf separately as text,
 * with CodigoUf and NumeroNf as ints.
 */
#pragma once

#include "model/VO.h"

class TNfeProdRuralReferenciadaVO final : public TVO {
    QUOR_VO(TNfeProdRuralReferenciadaVO)

    int Id = 0;
    int IdNfeCabecalho = 0;
    int CodigoUf = 0;
    QString AnoMes;
    QString Cnpj;
    QString Cpf;
    QString InscricaoEstadual;
    QString Modelo;
    QString Serie;
    int NumeroNf = 0;
    QString Persiste;
};
