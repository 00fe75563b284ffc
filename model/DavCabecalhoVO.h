/*
 * Holds a DAV header and owns its detail lines. Money and rate fields are long double, and
 * DataEmissao is a TDateTime.
 */
#pragma once

#include "model/DavDetalheVO.h"
#include "model/VO.h"

class TDavCabecalhoVO final : public TVO {
    QUOR_VO(TDavCabecalhoVO)

    TDavCabecalhoVO();

    int Id = 0;
    int IdEmpresa = 0;
    int IdPessoa = 0;
    QString NumeroDav;
    QString NumeroEcf;
    int Ccf = 0;
    int Coo = 0;
    QString NomeDestinatario;
    QString CpfCnpjDestinatario;
    TDateTime DataEmissao = 0;
    QString HoraEmissao;
    QString Situacao;
    long double TaxaAcrescimo = 0;
    long double Acrescimo = 0;
    long double TaxaDesconto = 0;
    long double Desconto = 0;
    long double Subtotal = 0;
    long double Valor = 0;
    QString Impresso;
    QString HashRegistro;
    /* Owns the detail lines. The constructor sets it to an empty list. */
    std::unique_ptr<TObjectList<TDavDetalheVO>> ListaDavDetalheVO;
};
