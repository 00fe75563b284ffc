/*
 * Builds and describes the item-level entity of an invoice. The constructor allocates every nested
 * product, tax and specific-detail object and every child list, so the whole graph exists before
 * anything reads it. Describe then maps the scalar members to NFE_DETALHE columns and binds the
 * two ldNone columns to named fields. It adds one single-valued association per nested object and
 * one many-valued association per list. All of these are keyed on this row's ID except the product
 * link, which runs the other way.
 */
#include "model/NfeDetalheVO.h"

// Each unique_ptr gets a fresh default object, so none of the thirteen pointer members is null
// after construction, and callers can read nested values without a null check unless they reset a
// pointer. The initializers follow the header's declaration order, which is the order C++ runs
// them in.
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

// Ties TNfeDetalheVO to the name string NfeDetalheVO, the same pattern each VO here follows.
QUOR_VO_CLASS(TNfeDetalheVO, "NfeDetalheVO");

// Property calls follow the header's member order. Id is declared through TId with an sAuto
// generated value instead of a TColumn, so it is the one member without column caption arguments.
void TNfeDetalheVO::Describe(TVOClassBuilder<TNfeDetalheVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DETALHE"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    // IdProduto, IdNfeCabecalho and NumeroItem are ints and share CodeFormat with Id.
    vo.Property(VO_MEMBER(IdProduto), TColumn("ID_PRODUTO", "Id Produto", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(NumeroItem), TColumn("NUMERO_ITEM", "Numero Item", 80, ldAll, false), CodeFormat());
    // Text columns such as CodigoProduto, Gtin and NomeProduto take no formatter; only numeric
    // columns get CodeFormat or AmountFormat.
    vo.Property(VO_MEMBER(CodigoProduto), TColumn("CODIGO_PRODUTO", "Codigo Produto", 450, ldAll, false));
    vo.Property(VO_MEMBER(Gtin), TColumn("GTIN", "Gtin", 112, ldAll, false));
    vo.Property(VO_MEMBER(NomeProduto), TColumn("NOME_PRODUTO", "Nome Produto", 450, ldAll, false));
    vo.Property(VO_MEMBER(Ncm), TColumn("NCM", "Ncm", 64, ldAll, false));
    vo.Property(VO_MEMBER(Nve), TColumn("NVE", "Nve", 48, ldAll, false));
    // ExTipi and Cfop are held as int, so they use CodeFormat like the keys rather than being kept
    // as text codes.
    vo.Property(VO_MEMBER(ExTipi), TColumn("EX_TIPI", "Ex Tipi", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Cfop), TColumn("CFOP", "Cfop", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(UnidadeComercial), TColumn("UNIDADE_COMERCIAL", "Unidade Comercial", 48, ldAll, false));
    // Every long double member in this class is declared with the same 168 and ldAll TColumn
    // arguments plus AmountFormat, and a new quantity or money column would match its neighbours
    // only by following that pattern.
    vo.Property(VO_MEMBER(QuantidadeComercial),
                TColumn("QUANTIDADE_COMERCIAL", "Quantidade Comercial", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorUnitarioComercial),
                TColumn("VALOR_UNITARIO_COMERCIAL", "Valor Unitario Comercial", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorBrutoProduto), TColumn("VALOR_BRUTO_PRODUTO", "Valor Bruto Produto", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(GtinUnidadeTributavel),
                TColumn("GTIN_UNIDADE_TRIBUTAVEL", "Gtin Unidade Tributavel", 112, ldAll, false));
    vo.Property(VO_MEMBER(UnidadeTributavel), TColumn("UNIDADE_TRIBUTAVEL", "Unidade Tributavel", 48, ldAll, false));
    vo.Property(VO_MEMBER(QuantidadeTributavel),
                TColumn("QUANTIDADE_TRIBUTAVEL", "Quantidade Tributavel", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorUnitarioTributavel),
                TColumn("VALOR_UNITARIO_TRIBUTAVEL", "Valor Unitario Tributavel", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorFrete), TColumn("VALOR_FRETE", "Valor Frete", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorSeguro), TColumn("VALOR_SEGURO", "Valor Seguro", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorDesconto), TColumn("VALOR_DESCONTO", "Valor Desconto", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorOutrasDespesas),
                TColumn("VALOR_OUTRAS_DESPESAS", "Valor Outras Despesas", 168, ldAll, false), AmountFormat());
    // EntraTotal is an int placed among the amounts, so it takes CodeFormat rather than
    // AmountFormat.
    vo.Property(VO_MEMBER(EntraTotal), TColumn("ENTRA_TOTAL", "Entra Total", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(ValorSubtotal), TColumn("VALOR_SUBTOTAL", "Valor Subtotal", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorTotal), TColumn("VALOR_TOTAL", "Valor Total", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(NumeroPedidoCompra),
                TColumn("NUMERO_PEDIDO_COMPRA", "Numero Pedido Compra", 120, ldAll, false));
    vo.Property(VO_MEMBER(ItemPedidoCompra), TColumn("ITEM_PEDIDO_COMPRA", "Item Pedido Compra", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(InformacoesAdicionais),
                TColumn("INFORMACOES_ADICIONAIS", "Informacoes Adicionais", 450, ldAll, false));
    vo.Property(VO_MEMBER(NumeroFci), TColumn("NUMERO_FCI", "Numero Fci", 288, ldAll, false));
    vo.Property(VO_MEMBER(NumeroRecopi), TColumn("NUMERO_RECOPI", "Numero Recopi", 160, ldAll, false));
    vo.Property(VO_MEMBER(ValorTotalTributos),
                TColumn("VALOR_TOTAL_TRIBUTOS", "Valor Total Tributos", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(PercentualDevolvido),
                TColumn("PERCENTUAL_DEVOLVIDO", "Percentual Devolvido", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIpiDevolvido), TColumn("VALOR_IPI_DEVOLVIDO", "Valor Ipi Devolvido", 168, ldAll, false),
                AmountFormat());
    // Persiste and Cadastrado are the only columns here declared with ldNone and true, and each is
    // bound by string name to a field, FPersiste and FCadastrado respectively.
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
    vo.Property(VO_MEMBER(Cadastrado), TColumn("CADASTRADO", "Cadastrado", 60, ldNone, true)).Field("FCadastrado");
    // The product link reverses the key pair: the product's ID is matched against this row's
    // ID_PRODUTO. Each nested record below instead carries ID_NFE_DETALHE pointing at this row's
    // ID.
    vo.Property(VO_MEMBER(ProdutoVO), TAssociation("ID", "ID_PRODUTO"));
    // One-to-one associations for the vehicle, fuel and per-tax records, each aimed at a pointer
    // the constructor has already allocated.
    vo.Property(VO_MEMBER(NfeDetEspecificoVeiculoVO), TAssociation("ID_NFE_DETALHE", "ID"));
    vo.Property(VO_MEMBER(NfeDetEspecificoCombustivelVO), TAssociation("ID_NFE_DETALHE", "ID"));
    vo.Property(VO_MEMBER(NfeDetalheImpostoIcmsVO), TAssociation("ID_NFE_DETALHE", "ID"));
    vo.Property(VO_MEMBER(NfeDetalheImpostoIpiVO), TAssociation("ID_NFE_DETALHE", "ID"));
    vo.Property(VO_MEMBER(NfeDetalheImpostoIiVO), TAssociation("ID_NFE_DETALHE", "ID"));
    vo.Property(VO_MEMBER(NfeDetalheImpostoPisVO), TAssociation("ID_NFE_DETALHE", "ID"));
    vo.Property(VO_MEMBER(NfeDetalheImpostoCofinsVO), TAssociation("ID_NFE_DETALHE", "ID"));
    vo.Property(VO_MEMBER(NfeDetalheImpostoIssqnVO), TAssociation("ID_NFE_DETALHE", "ID"));
    // Many-valued associations: every child row whose ID_NFE_DETALHE equals this row's ID belongs
    // to the matching list, so one item can own any number of import declarations, exports,
    // medicines or weapons.
    vo.Property(VO_MEMBER(ListaNfeDeclaracaoImportacaoVO), TManyValuedAssociation("ID_NFE_DETALHE", "ID"));
    vo.Property(VO_MEMBER(ListaNfeExportacaoVO), TManyValuedAssociation("ID_NFE_DETALHE", "ID"));
    vo.Property(VO_MEMBER(ListaNfeDetEspecificoMedicamentoVO), TManyValuedAssociation("ID_NFE_DETALHE", "ID"));
    vo.Property(VO_MEMBER(ListaNfeDetEspecificoArmamentoVO), TManyValuedAssociation("ID_NFE_DETALHE", "ID"));
}
