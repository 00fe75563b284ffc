#include "model/ProdutoLoteVO.h"

QUOR_VO_CLASS(TProdutoLoteVO, "ProdutoLoteVO")
    .Class(TEntity(), TTable("PRODUTO_LOTE"))
    VO_PROPERTY(Id, TId("ID", ldAll), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdProduto, TColumn("ID_PRODUTO", "Id Produto", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Codigo, TColumn("CODIGO", "Codigo", 400, ldAll, false))
    VO_PROPERTY(DataCadastro, TColumn("DATA_CADASTRO", "Data Cadastro", 80, ldAll, false))
    VO_PROPERTY(DataCompra, TColumn("DATA_COMPRA", "Data Compra", 80, ldAll, false))
    VO_PROPERTY(DataFabricacao, TColumn("DATA_FABRICACAO", "Data Fabricacao", 80, ldAll, false))
    VO_PROPERTY(DataValidade, TColumn("DATA_VALIDADE", "Data Validade", 80, ldAll, false))
    VO_PROPERTY(Quantidade, TColumn("QUANTIDADE", "Quantidade", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(PrecoMaximoConsumidor, TColumn("PRECO_MAXIMO_CONSUMIDOR", "Preco Maximo Consumidor", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Observacao, TColumn("OBSERVACAO", "Observacao", 450, ldAll, false))
QUOR_VO_END
