#include "model/NfeDetalheImpostoPisVO.h"

QUOR_VO_CLASS(TNfeDetalheImpostoPisVO, "NfeDetalheImpostoPisVO")
    .Class(TEntity(), TTable("NFE_DETALHE_IMPOSTO_PIS"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeDetalhe, TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(CstPis, TColumn("CST_PIS", "Cst Pis", 16, ldAll, false))
    VO_PROPERTY(QuantidadeVendida, TColumn("QUANTIDADE_VENDIDA", "Quantidade Vendida", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorBaseCalculoPis, TColumn("VALOR_BASE_CALCULO_PIS", "Valor Base Calculo Pis", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(AliquotaPisPercentual, TColumn("ALIQUOTA_PIS_PERCENTUAL", "Aliquota Pis Percentual", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(AliquotaPisReais, TColumn("ALIQUOTA_PIS_REAIS", "Aliquota Pis Reais", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorPis, TColumn("VALOR_PIS", "Valor Pis", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
