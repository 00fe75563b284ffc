/*
 * Maps TProdutoVO to the PRODUTO table: lookup codes, foreign ids, prices, costs, stock levels,
 * fiscal codes and flags, plus one owned TUnidadeProdutoVO child. Gtin, CodigoInterno and
 * CodigoBalanca are marked Indexed. An explicit JsonOrder names all 49 properties, so the JSON
 * field order comes from that list and not from the order of the Property calls.
 */
#include "model/ProdutoVO.h"

// The unit child exists from construction; Clone replaces it with a deep copy of the source's
// child, or with null if the source has none.
TProdutoVO::TProdutoVO() : UnidadeProdutoVO(std::make_unique<TUnidadeProdutoVO>()) {}

QUOR_VO_CLASS(TProdutoVO, "ProdutoVO");

void TProdutoVO::Describe(TVOClassBuilder<TProdutoVO>& vo) {
    vo.Class(TEntity(), TTable("PRODUTO"));
    // Becomes IdProperty with field FID; adding Indexed here would make FinishClassInfo throw.
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    // The till reads a product by the code that was scanned or typed.
    vo.Property(VO_MEMBER(Gtin), TColumn("GTIN", "Gtin", 112, ldAll, false)).Indexed();
    vo.Property(VO_MEMBER(Nome), TColumn("NOME", "Nome", 300, ldAll, false));
    // Declared third and fourth, yet JsonOrder puts ValorVenda 15th and QuantidadeEstoque 25th.
    vo.Property(VO_MEMBER(ValorVenda), TColumn("VALOR_VENDA", "Valor Venda", 168, ldAll, false), AmountFormat());
    // Stock and price amounts all use AmountFormat; TProperty::Value hands them out narrowed to
    // double.
    vo.Property(VO_MEMBER(QuantidadeEstoque), TColumn("QUANTIDADE_ESTOQUE", "Quantidade Estoque", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(IdTributIcmsCustomCab),
                TColumn("ID_TRIBUT_ICMS_CUSTOM_CAB", "Id Tribut Icms Custom Cab", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(IdUnidadeProduto), TColumn("ID_UNIDADE_PRODUTO", "Id Unidade Produto", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(IdAlmoxarifado), TColumn("ID_ALMOXARIFADO", "Id Almoxarifado", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(IdGrupoTributario), TColumn("ID_GRUPO_TRIBUTARIO", "Id Grupo Tributario", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(IdMarcaProduto), TColumn("ID_MARCA_PRODUTO", "Id Marca Produto", 80, ldAll, false),
                CodeFormat());
    // Member IdSubGrupo maps to column ID_SUBGRUPO, so its field and JSON name is FID_SUBGRUPO,
    // not FID_SUB_GRUPO, and JsonOrder must use that spelling.
    vo.Property(VO_MEMBER(IdSubGrupo), TColumn("ID_SUBGRUPO", "Id Sub Grupo", 80, ldAll, false), CodeFormat());
    // This is the second indexed text code; lookups by column name, such as
    // FindColumn("codigo_interno"), match regardless of case.
    vo.Property(VO_MEMBER(CodigoInterno), TColumn("CODIGO_INTERNO", "Codigo Interno", 450, ldAll, false)).Indexed();
    vo.Property(VO_MEMBER(Ncm), TColumn("NCM", "Ncm", 64, ldAll, false));
    vo.Property(VO_MEMBER(Descricao), TColumn("DESCRICAO", "Descricao", 450, ldAll, false));
    vo.Property(VO_MEMBER(DescricaoPdv), TColumn("DESCRICAO_PDV", "Descricao Pdv", 240, ldAll, false));
    vo.Property(VO_MEMBER(ValorCompra), TColumn("VALOR_COMPRA", "Valor Compra", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(PrecoVendaMinimo), TColumn("PRECO_VENDA_MINIMO", "Preco Venda Minimo", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(PrecoSugerido), TColumn("PRECO_SUGERIDO", "Preco Sugerido", 168, ldAll, false),
                AmountFormat());
    // CustoUnitario and CustoProducao pass TLocalDisplayColumn{ldGrid, ldLookup} where the other
    // columns pass ldAll; as plain TColumns they still get column-based names, FCUSTO_UNITARIO and
    // FCUSTO_PRODUCAO.
    vo.Property(VO_MEMBER(CustoUnitario),
                TColumn("CUSTO_UNITARIO", "Custo Unitário", 168, TLocalDisplayColumn{ldGrid, ldLookup}, false),
                AmountFormat());
    vo.Property(VO_MEMBER(CustoProducao),
                TColumn("CUSTO_PRODUCAO", "Custo Produção", 168, TLocalDisplayColumn{ldGrid, ldLookup}, false),
                AmountFormat());
    vo.Property(VO_MEMBER(CustoMedioLiquido), TColumn("CUSTO_MEDIO_LIQUIDO", "Custo Medio Liquido", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(PrecoLucroZero), TColumn("PRECO_LUCRO_ZERO", "Preco Lucro Zero", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(PrecoLucroMinimo), TColumn("PRECO_LUCRO_MINIMO", "Preco Lucro Minimo", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(PrecoLucroMaximo), TColumn("PRECO_LUCRO_MAXIMO", "Preco Lucro Maximo", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(Markup), TColumn("MARKUP", "Markup", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(QuantidadeEstoqueAnterior),
                TColumn("QUANTIDADE_ESTOQUE_ANTERIOR", "Quantidade Estoque Anterior", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(EstoqueMinimo), TColumn("ESTOQUE_MINIMO", "Estoque Minimo", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(EstoqueMaximo), TColumn("ESTOQUE_MAXIMO", "Estoque Maximo", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(EstoqueIdeal), TColumn("ESTOQUE_IDEAL", "Estoque Ideal", 168, ldAll, false), AmountFormat());
    // Excluido and Inativo are QString columns, not booleans, and take no formatter.
    vo.Property(VO_MEMBER(Excluido), TColumn("EXCLUIDO", "Excluido", 8, ldAll, false));
    vo.Property(VO_MEMBER(Inativo), TColumn("INATIVO", "Inativo", 8, ldAll, false));
    vo.Property(VO_MEMBER(DataCadastro), TColumn("DATA_CADASTRO", "Data Cadastro", 80, ldAll, false));
    vo.Property(VO_MEMBER(ExTipi), TColumn("EX_TIPI", "Ex Tipi", 24, ldAll, false));
    vo.Property(VO_MEMBER(CodigoLst), TColumn("CODIGO_LST", "Codigo Lst", 32, ldAll, false));
    vo.Property(VO_MEMBER(ClasseAbc), TColumn("CLASSE_ABC", "Classe Abc", 8, ldAll, false));
    vo.Property(VO_MEMBER(Iat), TColumn("IAT", "Iat", 8, ldAll, false));
    vo.Property(VO_MEMBER(Ippt), TColumn("IPPT", "Ippt", 8, ldAll, false));
    vo.Property(VO_MEMBER(TipoItemSped), TColumn("TIPO_ITEM_SPED", "Tipo Item Sped", 16, ldAll, false));
    vo.Property(VO_MEMBER(Peso), TColumn("PESO", "Peso", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(PorcentoComissao), TColumn("PORCENTO_COMISSAO", "Porcento Comissao", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(PontoPedido), TColumn("PONTO_PEDIDO", "Ponto Pedido", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(LoteEconomicoCompra),
                TColumn("LOTE_ECONOMICO_COMPRA", "Lote Economico Compra", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(AliquotaIcmsPaf), TColumn("ALIQUOTA_ICMS_PAF", "Aliquota Icms Paf", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(AliquotaIssqnPaf), TColumn("ALIQUOTA_ISSQN_PAF", "Aliquota Issqn Paf", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(TotalizadorParcial), TColumn("TOTALIZADOR_PARCIAL", "Totalizador Parcial", 80, ldAll, false));
    // A scale's label carries this code.
    vo.Property(VO_MEMBER(CodigoBalanca), TColumn("CODIGO_BALANCA", "Codigo Balanca", 80, ldAll, false), CodeFormat())
        .Indexed();
    vo.Property(VO_MEMBER(DataAlteracao), TColumn("DATA_ALTERACAO", "Data Alteracao", 80, ldAll, false));
    vo.Property(VO_MEMBER(Tipo), TColumn("TIPO", "Tipo", 8, ldAll, false));
    // As a child property, its field is named after the member, FUnidadeProdutoVO.
    // TProperty::Value returns an invalid QVariant for it, and Clone copies it through DeepCopy.
    vo.Property(VO_MEMBER(UnidadeProdutoVO), TAssociation("ID", "ID_UNIDADE_PRODUTO"));
    // Names are matched exactly against the finished field names, and an unknown one throws
    // EQuorError. A property added later but left out of this list would be appended after
    // FUnidadeProdutoVO.
    vo.JsonOrder({
        "FID",
        "FID_TRIBUT_ICMS_CUSTOM_CAB",
        "FID_UNIDADE_PRODUTO",
        "FID_ALMOXARIFADO",
        "FID_GRUPO_TRIBUTARIO",
        "FID_MARCA_PRODUTO",
        "FID_SUBGRUPO",
        "FGTIN",
        "FCODIGO_INTERNO",
        "FNCM",
        "FNOME",
        "FDESCRICAO",
        "FDESCRICAO_PDV",
        "FVALOR_COMPRA",
        "FVALOR_VENDA",
        "FPRECO_VENDA_MINIMO",
        "FPRECO_SUGERIDO",
        "FCUSTO_UNITARIO",
        "FCUSTO_PRODUCAO",
        "FCUSTO_MEDIO_LIQUIDO",
        "FPRECO_LUCRO_ZERO",
        "FPRECO_LUCRO_MINIMO",
        "FPRECO_LUCRO_MAXIMO",
        "FMARKUP",
        "FQUANTIDADE_ESTOQUE",
        "FQUANTIDADE_ESTOQUE_ANTERIOR",
        "FESTOQUE_MINIMO",
        "FESTOQUE_MAXIMO",
        "FESTOQUE_IDEAL",
        "FEXCLUIDO",
        "FINATIVO",
        "FDATA_CADASTRO",
        "FEX_TIPI",
        "FCODIGO_LST",
        "FCLASSE_ABC",
        "FIAT",
        "FIPPT",
        "FTIPO_ITEM_SPED",
        "FPESO",
        "FPORCENTO_COMISSAO",
        "FPONTO_PEDIDO",
        "FLOTE_ECONOMICO_COMPRA",
        "FALIQUOTA_ICMS_PAF",
        "FALIQUOTA_ISSQN_PAF",
        "FTOTALIZADOR_PARCIAL",
        "FCODIGO_BALANCA",
        "FDATA_ALTERACAO",
        "FTIPO",
        "FUnidadeProdutoVO",
    });
}
