#include "model/NfeDetalheImpostoCofinsVO.h"

QUOR_VO_CLASS(TNfeDetalheImpostoCofinsVO, "NfeDetalheImpostoCofinsVO")
    .Class(TEntity(), TTable("NFE_DETALHE_IMPOSTO_COFINS"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeDetalhe, TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(CstCofins, TColumn("CST_COFINS", "Cst Cofins", 16, ldAll, false))
    VO_PROPERTY(QuantidadeVendida, TColumn("QUANTIDADE_VENDIDA", "Quantidade Vendida", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(BaseCalculoCofins, TColumn("BASE_CALCULO_COFINS", "Base Calculo Cofins", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(AliquotaCofinsPercentual, TColumn("ALIQUOTA_COFINS_PERCENTUAL", "Aliquota Cofins Percentual", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(AliquotaCofinsReais, TColumn("ALIQUOTA_COFINS_REAIS", "Aliquota Cofins Reais", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorCofins, TColumn("VALOR_COFINS", "Valor Cofins", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
