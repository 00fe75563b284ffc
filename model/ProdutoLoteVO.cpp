#include "model/ProdutoLoteVO.h"

QUOR_VO_CLASS(TProdutoLoteVO, "ProdutoLoteVO");

void TProdutoLoteVO::Describe(TVOClassBuilder<TProdutoLoteVO>& vo) {
    vo.Class(TEntity(), TTable("PRODUTO_LOTE"));
    // This TId also takes ldAll; FinishClassInfo still names the field FID and makes it
    // IdProperty.
    vo.Property(VO_MEMBER(Id), TId("ID", ldAll), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdProduto), TColumn("ID_PRODUTO", "Id Produto", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Codigo), TColumn("CODIGO", "Codigo", 400, ldAll, false));
    // The date columns carry no formatter, unlike the integer and amount columns, which get
    // CodeFormat or AmountFormat.
    vo.Property(VO_MEMBER(DataCadastro), TColumn("DATA_CADASTRO", "Data Cadastro", 80, ldAll, false));
    vo.Property(VO_MEMBER(DataCompra), TColumn("DATA_COMPRA", "Data Compra", 80, ldAll, false));
    vo.Property(VO_MEMBER(DataFabricacao), TColumn("DATA_FABRICACAO", "Data Fabricacao", 80, ldAll, false));
    vo.Property(VO_MEMBER(DataValidade), TColumn("DATA_VALIDADE", "Data Validade", 80, ldAll, false));
    vo.Property(VO_MEMBER(Quantidade), TColumn("QUANTIDADE", "Quantidade", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(PrecoMaximoConsumidor),
                TColumn("PRECO_MAXIMO_CONSUMIDOR", "Preco Maximo Consumidor", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Observacao), TColumn("OBSERVACAO", "Observacao", 450, ldAll, false));
}
