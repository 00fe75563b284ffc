/*
 * Vehicle-specific data for one invoice detail line, linked by IdNfeDetalhe. Nearly all fields are
 * strings.
 */
#pragma once

#include "model/VO.h"

class TNfeDetEspecificoVeiculoVO final : public TVO {
    QUOR_VO(TNfeDetEspecificoVeiculoVO)

    int Id = 0;
    int IdNfeDetalhe = 0;
    QString TipoOperacao;
    QString Chassi;
    QString Cor;
    QString DescricaoCor;
    QString PotenciaMotor;
    QString Cilindradas;
    QString PesoLiquido;
    QString PesoBruto;
    QString NumeroSerie;
    QString TipoCombustivel;
    QString NumeroMotor;
    QString CapacidadeMaximaTracao;
    QString DistanciaEixos;
    QString AnoModelo;
    QString AnoFabricacao;
    QString TipoPintura;
    QString TipoVeiculo;
    QString EspecieVeiculo;
    QString CondicaoVin;
    QString CondicaoVeiculo;
    QString CodigoMarcaModelo;
    QString CodigoCor;
    /* Lotacao is the one numeric vehicle field. Changing its type means changing its CodeFormat
       registration in Describe too. */
    int Lotacao = 0;
    QString Restricao;
    QString Persiste;
};
