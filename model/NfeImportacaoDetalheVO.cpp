#include "model/NfeImportacaoDetalheVO.h"

QUOR_VO_CLASS(TNfeImportacaoDetalheVO, "NfeImportacaoDetalheVO")
    .Class(TEntity(), TTable("NFE_IMPORTACAO_DETALHE"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeDeclaracaoImportacao, TColumn("ID_NFE_DECLARACAO_IMPORTACAO", "Id Nfe Declaracao Importacao", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(NumeroAdicao, TColumn("NUMERO_ADICAO", "Numero Adicao", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(NumeroSequencial, TColumn("NUMERO_SEQUENCIAL", "Numero Sequencial", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(CodigoFabricanteEstrangeiro, TColumn("CODIGO_FABRICANTE_ESTRANGEIRO", "Codigo Fabricante Estrangeiro", 450, ldAll, false))
    VO_PROPERTY(ValorDesconto, TColumn("VALOR_DESCONTO", "Valor Desconto", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Drawback, TColumn("DRAWBACK", "Drawback", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
