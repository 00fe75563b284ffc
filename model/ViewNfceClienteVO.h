/*
 * The plain data of one VIEW_NFCE_CLIENTE row. QUOR_VO opens a public section, so the source
 * file's descriptor can bind each member by pointer. Each member's type fixes its property kind.
 */
#pragma once

#include "model/VO.h"

class TViewNfceClienteVO final : public TVO {
    QUOR_VO(TViewNfceClienteVO)

    int Id = 0;
    QString Nome;
    QString Cpf;
    QString Email;
    QString Rg;
    QString OrgaoRg;
    /* A TDateTime of 0 means "no date", and that is what a new object holds. */
    TDateTime DataEmissaoRg = 0;
    QString Sexo;
    TDateTime DataCadastro = 0;
    int IdPessoa = 0;
    int IdAtividadeForCli = 0;
    int IdSituacaoForCli = 0;
    TDateTime Desde = 0;
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString Cep;
    int MunicipioIbge = 0;
    QString Uf;
    QString Fone;
    int IdOperacaoFiscal = 0;
};
