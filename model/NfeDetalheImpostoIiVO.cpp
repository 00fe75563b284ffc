#include "model/NfeDetalheImpostoIiVO.h"

QUOR_VO_CLASS(TNfeDetalheImpostoIiVO, "NfeDetalheImpostoIiVO")
    .Class(TEntity(), TTable("NFE_DETALHE_IMPOSTO_II"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeDetalhe, TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(ValorBcIi, TColumn("VALOR_BC_II", "Valor Bc Ii", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorDespesasAduaneiras, TColumn("VALOR_DESPESAS_ADUANEIRAS", "Valor Despesas Aduaneiras", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorImpostoImportacao, TColumn("VALOR_IMPOSTO_IMPORTACAO", "Valor Imposto Importacao", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorIof, TColumn("VALOR_IOF", "Valor Iof", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
