/*
 * One DAV detail line: product data, quantity and amounts, flags kept as text, and IdDavCabecalho
 * pointing back to its header.
 */
#pragma once

#include "model/VO.h"

class TDavDetalheVO final : public TVO {
    QUOR_VO(TDavDetalheVO)

    int Id = 0;
    int IdProduto = 0;
    int IdDavCabecalho = 0;
    QString NumeroDav;
    TDateTime DataEmissao = 0;
    int Item = 0;
    long double Quantidade = 0;
    long double ValorUnitario = 0;
    long double ValorTotal = 0;
    QString Cancelado;
    QString MesclaProduto;
    QString GtinProduto;
    QString NomeProduto;
    QString UnidadeProduto;
    QString TotalizadorParcial;
    QString HashRegistro;
    QString Persiste;
};
