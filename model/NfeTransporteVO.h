/*
 * Declares the transport record of an Nfe, linked by IdNfeCabecalho, with carrier and vehicle
 * fields and two owned child lists.
 */
#pragma once

#include "model/NfeTransporteReboqueVO.h"
#include "model/NfeTransporteVolumeVO.h"
#include "model/VO.h"

class TNfeTransporteVO final : public TVO {
    QUOR_VO(TNfeTransporteVO)

    TNfeTransporteVO();

    int Id = 0;
    int IdTransportadora = 0;
    int IdNfeCabecalho = 0;
    int ModalidadeFrete = 0;
    QString CpfCnpj;
    QString Nome;
    QString InscricaoEstadual;
    QString EmpresaEndereco;
    QString NomeMunicipio;
    QString Uf;
    /* Money and rate fields are long double; TProperty::Value narrows them to double. */
    long double ValorServico = 0;
    long double ValorBcRetencaoIcms = 0;
    long double AliquotaRetencaoIcms = 0;
    long double ValorIcmsRetido = 0;
    int Cfop = 0;
    int Municipio = 0;
    QString PlacaVeiculo;
    QString UfVeiculo;
    QString RntcVeiculo;
    QString Vagao;
    QString Balsa;
    QString Persiste;
    /* Owned; the constructor fills both lists and Clone deep-copies them item by item. */
    std::unique_ptr<TObjectList<TNfeTransporteReboqueVO>> ListaNfeTransporteReboqueVO;
    std::unique_ptr<TObjectList<TNfeTransporteVolumeVO>> ListaNfeTransporteVolumeVO;
};
