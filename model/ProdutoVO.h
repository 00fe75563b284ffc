/*
 * Declares the product record: prices, costs and stock levels as long double, codes, flags and
 * fiscal codes as QString, two TDateTime stamps, and an owned unit child.
 */
#pragma once

#include "model/UnidadeProdutoVO.h"
#include "model/VO.h"

class TProdutoVO final : public TVO {
    QUOR_VO(TProdutoVO)

    TProdutoVO();

    int Id = 0;
    QString Gtin;
    QString Nome;
    long double ValorVenda = 0;
    long double QuantidadeEstoque = 0;
    int IdTributIcmsCustomCab = 0;
    int IdUnidadeProduto = 0;
    int IdAlmoxarifado = 0;
    int IdGrupoTributario = 0;
    int IdMarcaProduto = 0;
    int IdSubGrupo = 0;
    QString CodigoInterno;
    QString Ncm;
    QString Descricao;
    QString DescricaoPdv;
    long double ValorCompra = 0;
    long double PrecoVendaMinimo = 0;
    long double PrecoSugerido = 0;
    long double CustoUnitario = 0;
    long double CustoProducao = 0;
    long double CustoMedioLiquido = 0;
    long double PrecoLucroZero = 0;
    long double PrecoLucroMinimo = 0;
    long double PrecoLucroMaximo = 0;
    long double Markup = 0;
    long double QuantidadeEstoqueAnterior = 0;
    long double EstoqueMinimo = 0;
    long double EstoqueMaximo = 0;
    long double EstoqueIdeal = 0;
    /* Flags are held as text, not as bool. */
    QString Excluido;
    QString Inativo;
    TDateTime DataCadastro = 0;
    QString ExTipi;
    QString CodigoLst;
    QString ClasseAbc;
    QString Iat;
    QString Ippt;
    QString TipoItemSped;
    long double Peso = 0;
    long double PorcentoComissao = 0;
    long double PontoPedido = 0;
    long double LoteEconomicoCompra = 0;
    long double AliquotaIcmsPaf = 0;
    long double AliquotaIssqnPaf = 0;
    QString TotalizadorParcial;
    /* An int, unlike the text codes Gtin and CodigoInterno that are also indexed. */
    int CodigoBalanca = 0;
    TDateTime DataAlteracao = 0;
    QString Tipo;
    /* Owned one-to-one; the constructor allocates it, and Clone swaps in a deep copy or null. */
    std::unique_ptr<TUnidadeProdutoVO> UnidadeProdutoVO;
};
