/*
 * Declares the invoice item value object. Its scalar fields mirror NFE_DETALHE columns, and owning
 * unique_ptr members hold the product, the per-tax records and the child lists that Describe
 * associates with this item.
 */
#pragma once

#include "model/NfeDeclaracaoImportacaoVO.h"
#include "model/NfeDetEspecificoArmamentoVO.h"
#include "model/NfeDetEspecificoCombustivelVO.h"
#include "model/NfeDetEspecificoMedicamentoVO.h"
#include "model/NfeDetEspecificoVeiculoVO.h"
#include "model/NfeDetalheImpostoCofinsVO.h"
#include "model/NfeDetalheImpostoIcmsVO.h"
#include "model/NfeDetalheImpostoIiVO.h"
#include "model/NfeDetalheImpostoIpiVO.h"
#include "model/NfeDetalheImpostoIssqnVO.h"
#include "model/NfeDetalheImpostoPisVO.h"
#include "model/NfeExportacaoVO.h"
#include "model/ProdutoVO.h"
#include "model/VO.h"

/* The explicit constructor exists to allocate the owned sub-objects, because unique_ptr members
   would otherwise start null. */
class TNfeDetalheVO final : public TVO {
    QUOR_VO(TNfeDetalheVO)

    TNfeDetalheVO();

    int Id = 0;
    /* Foreign key used by the ProdutoVO association, matched against the product's ID. */
    int IdProduto = 0;
    /* Key of the invoice header this item belongs to. */
    int IdNfeCabecalho = 0;
    int NumeroItem = 0;
    QString CodigoProduto;
    QString Gtin;
    QString NomeProduto;
    QString Ncm;
    QString Nve;
    int ExTipi = 0;
    int Cfop = 0;
    QString UnidadeComercial;
    long double QuantidadeComercial = 0;
    long double ValorUnitarioComercial = 0;
    long double ValorBrutoProduto = 0;
    QString GtinUnidadeTributavel;
    QString UnidadeTributavel;
    long double QuantidadeTributavel = 0;
    long double ValorUnitarioTributavel = 0;
    long double ValorFrete = 0;
    long double ValorSeguro = 0;
    long double ValorDesconto = 0;
    long double ValorOutrasDespesas = 0;
    int EntraTotal = 0;
    long double ValorSubtotal = 0;
    long double ValorTotal = 0;
    QString NumeroPedidoCompra;
    int ItemPedidoCompra = 0;
    QString InformacoesAdicionais;
    QString NumeroFci;
    QString NumeroRecopi;
    long double ValorTotalTributos = 0;
    long double PercentualDevolvido = 0;
    long double ValorIpiDevolvido = 0;
    /* Persiste and Cadastrado are text columns mapped with ldNone in Describe, unlike every other
       column of this class. */
    QString Persiste;
    QString Cadastrado;
    /* Owned one-to-one sub-objects; destroying the item destroys them with it. */
    std::unique_ptr<TProdutoVO> ProdutoVO;
    std::unique_ptr<TNfeDetEspecificoVeiculoVO> NfeDetEspecificoVeiculoVO;
    std::unique_ptr<TNfeDetEspecificoCombustivelVO> NfeDetEspecificoCombustivelVO;
    std::unique_ptr<TNfeDetalheImpostoIcmsVO> NfeDetalheImpostoIcmsVO;
    std::unique_ptr<TNfeDetalheImpostoIpiVO> NfeDetalheImpostoIpiVO;
    std::unique_ptr<TNfeDetalheImpostoIiVO> NfeDetalheImpostoIiVO;
    std::unique_ptr<TNfeDetalheImpostoPisVO> NfeDetalheImpostoPisVO;
    std::unique_ptr<TNfeDetalheImpostoCofinsVO> NfeDetalheImpostoCofinsVO;
    std::unique_ptr<TNfeDetalheImpostoIssqnVO> NfeDetalheImpostoIssqnVO;
    /* Owned child lists, each associated in Describe with rows whose ID_NFE_DETALHE equals Id. */
    std::unique_ptr<TObjectList<TNfeDeclaracaoImportacaoVO>> ListaNfeDeclaracaoImportacaoVO;
    std::unique_ptr<TObjectList<TNfeExportacaoVO>> ListaNfeExportacaoVO;
    std::unique_ptr<TObjectList<TNfeDetEspecificoMedicamentoVO>> ListaNfeDetEspecificoMedicamentoVO;
    std::unique_ptr<TObjectList<TNfeDetEspecificoArmamentoVO>> ListaNfeDetEspecificoArmamentoVO;
};
