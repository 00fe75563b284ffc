/*
 * Company record with registration numbers, tax regime and rates, IBGE codes and an optional owned
 * main address.
 */
#pragma once

#include "model/EmpresaEnderecoVO.h"
#include "model/VO.h"

class TEmpresaVO final : public TVO {
    QUOR_VO(TEmpresaVO)

    int Id = 0;
    /* Stored in the ID_EMPRESA column, as the mapping in EmpresaVO.cpp shows. */
    int IdMatriz = 0;
    int IdContador = 0;
    QString RazaoSocial;
    QString NomeFantasia;
    QString Cnpj;
    QString InscricaoEstadual;
    QString InscricaoEstadualSt;
    QString InscricaoMunicipal;
    QString InscricaoJuntaComercial;
    TDateTime DataInscJuntaComercial = 0;
    QString Tipo;
    TDateTime DataCadastro = 0;
    TDateTime DataInicioAtividades = 0;
    QString Suframa;
    QString Email;
    QString ImagemLogotipo;
    QString Crt;
    QString TipoRegime;
    long double AliquotaPis = 0;
    QString Contato;
    long double AliquotaCofins = 0;
    int CodigoIbgeCidade = 0;
    int CodigoIbgeUf = 0;
    int CodigoTerceiros = 0;
    int CodigoGps = 0;
    long double AliquotaSat = 0;
    QString Cei;
    QString CodigoCnaePrincipal;
    QString TipoControleEstoque;
    /* No constructor creates this address, so it stays null until something assigns one. */
    std::unique_ptr<TEmpresaEnderecoVO> EnderecoPrincipal;
};
