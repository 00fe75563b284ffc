#include "model/NfeDetalheVO.h"

TNfeDetalheVO::TNfeDetalheVO()
    : ProdutoVO(std::make_unique<TProdutoVO>()),
      NfeDetEspecificoVeiculoVO(std::make_unique<TNfeDetEspecificoVeiculoVO>()),
      NfeDetEspecificoCombustivelVO(std::make_unique<TNfeDetEspecificoCombustivelVO>()),
      NfeDetalheImpostoIcmsVO(std::make_unique<TNfeDetalheImpostoIcmsVO>()),
      NfeDetalheImpostoIpiVO(std::make_unique<TNfeDetalheImpostoIpiVO>()),
      NfeDetalheImpostoIiVO(std::make_unique<TNfeDetalheImpostoIiVO>()),
      NfeDetalheImpostoPisVO(std::make_unique<TNfeDetalheImpostoPisVO>()),
      NfeDetalheImpostoCofinsVO(std::make_unique<TNfeDetalheImpostoCofinsVO>()),
      NfeDetalheImpostoIssqnVO(std::make_unique<TNfeDetalheImpostoIssqnVO>()),
      ListaNfeDeclaracaoImportacaoVO(std::make_unique<TObjectList<TNfeDeclaracaoImportacaoVO>>()),
      ListaNfeExportacaoVO(std::make_unique<TObjectList<TNfeExportacaoVO>>()),
      ListaNfeDetEspecificoMedicamentoVO(std::make_unique<TObjectList<TNfeDetEspecificoMedicamentoVO>>()),
      ListaNfeDetEspecificoArmamentoVO(std::make_unique<TObjectList<TNfeDetEspecificoArmamentoVO>>()) {}

QUOR_VO_CLASS(TNfeDetalheVO, "NfeDetalheVO")
    .Class(TEntity(), TTable("NFE_DETALHE"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdProduto, TColumn("ID_PRODUTO", "Id Produto", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(NumeroItem, TColumn("NUMERO_ITEM", "Numero Item", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(CodigoProduto, TColumn("CODIGO_PRODUTO", "Codigo Produto", 450, ldAll, false))
    VO_PROPERTY(Gtin, TColumn("GTIN", "Gtin", 112, ldAll, false))
    VO_PROPERTY(NomeProduto, TColumn("NOME_PRODUTO", "Nome Produto", 450, ldAll, false))
    VO_PROPERTY(Ncm, TColumn("NCM", "Ncm", 64, ldAll, false))
    VO_PROPERTY(Nve, TColumn("NVE", "Nve", 48, ldAll, false))
    VO_PROPERTY(ExTipi, TColumn("EX_TIPI", "Ex Tipi", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Cfop, TColumn("CFOP", "Cfop", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(UnidadeComercial, TColumn("UNIDADE_COMERCIAL", "Unidade Comercial", 48, ldAll, false))
    VO_PROPERTY(QuantidadeComercial, TColumn("QUANTIDADE_COMERCIAL", "Quantidade Comercial", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorUnitarioComercial, TColumn("VALOR_UNITARIO_COMERCIAL", "Valor Unitario Comercial", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorBrutoProduto, TColumn("VALOR_BRUTO_PRODUTO", "Valor Bruto Produto", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(GtinUnidadeTributavel, TColumn("GTIN_UNIDADE_TRIBUTAVEL", "Gtin Unidade Tributavel", 112, ldAll, false))
    VO_PROPERTY(UnidadeTributavel, TColumn("UNIDADE_TRIBUTAVEL", "Unidade Tributavel", 48, ldAll, false))
    VO_PROPERTY(QuantidadeTributavel, TColumn("QUANTIDADE_TRIBUTAVEL", "Quantidade Tributavel", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorUnitarioTributavel, TColumn("VALOR_UNITARIO_TRIBUTAVEL", "Valor Unitario Tributavel", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorFrete, TColumn("VALOR_FRETE", "Valor Frete", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorSeguro, TColumn("VALOR_SEGURO", "Valor Seguro", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorDesconto, TColumn("VALOR_DESCONTO", "Valor Desconto", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorOutrasDespesas, TColumn("VALOR_OUTRAS_DESPESAS", "Valor Outras Despesas", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(EntraTotal, TColumn("ENTRA_TOTAL", "Entra Total", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(ValorSubtotal, TColumn("VALOR_SUBTOTAL", "Valor Subtotal", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorTotal, TColumn("VALOR_TOTAL", "Valor Total", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(NumeroPedidoCompra, TColumn("NUMERO_PEDIDO_COMPRA", "Numero Pedido Compra", 120, ldAll, false))
    VO_PROPERTY(ItemPedidoCompra, TColumn("ITEM_PEDIDO_COMPRA", "Item Pedido Compra", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(InformacoesAdicionais, TColumn("INFORMACOES_ADICIONAIS", "Informacoes Adicionais", 450, ldAll, false))
    VO_PROPERTY(NumeroFci, TColumn("NUMERO_FCI", "Numero Fci", 288, ldAll, false))
    VO_PROPERTY(NumeroRecopi, TColumn("NUMERO_RECOPI", "Numero Recopi", 160, ldAll, false))
    VO_PROPERTY(ValorTotalTributos, TColumn("VALOR_TOTAL_TRIBUTOS", "Valor Total Tributos", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(PercentualDevolvido, TColumn("PERCENTUAL_DEVOLVIDO", "Percentual Devolvido", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorIpiDevolvido, TColumn("VALOR_IPI_DEVOLVIDO", "Valor Ipi Devolvido", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
    VO_PROPERTY(Cadastrado, TColumn("CADASTRADO", "Cadastrado", 60, ldNone, true)).Field("FCadastrado")
    VO_PROPERTY(ProdutoVO, TAssociation("ID", "ID_PRODUTO"))
    VO_PROPERTY(NfeDetEspecificoVeiculoVO, TAssociation("ID_NFE_DETALHE", "ID"))
    VO_PROPERTY(NfeDetEspecificoCombustivelVO, TAssociation("ID_NFE_DETALHE", "ID"))
    VO_PROPERTY(NfeDetalheImpostoIcmsVO, TAssociation("ID_NFE_DETALHE", "ID"))
    VO_PROPERTY(NfeDetalheImpostoIpiVO, TAssociation("ID_NFE_DETALHE", "ID"))
    VO_PROPERTY(NfeDetalheImpostoIiVO, TAssociation("ID_NFE_DETALHE", "ID"))
    VO_PROPERTY(NfeDetalheImpostoPisVO, TAssociation("ID_NFE_DETALHE", "ID"))
    VO_PROPERTY(NfeDetalheImpostoCofinsVO, TAssociation("ID_NFE_DETALHE", "ID"))
    VO_PROPERTY(NfeDetalheImpostoIssqnVO, TAssociation("ID_NFE_DETALHE", "ID"))
    VO_PROPERTY(ListaNfeDeclaracaoImportacaoVO, TManyValuedAssociation("ID_NFE_DETALHE", "ID"))
    VO_PROPERTY(ListaNfeExportacaoVO, TManyValuedAssociation("ID_NFE_DETALHE", "ID"))
    VO_PROPERTY(ListaNfeDetEspecificoMedicamentoVO, TManyValuedAssociation("ID_NFE_DETALHE", "ID"))
    VO_PROPERTY(ListaNfeDetEspecificoArmamentoVO, TManyValuedAssociation("ID_NFE_DETALHE", "ID"))
QUOR_VO_END
