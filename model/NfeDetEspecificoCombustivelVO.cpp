#include "model/NfeDetEspecificoCombustivelVO.h"

QUOR_VO_CLASS(TNfeDetEspecificoCombustivelVO, "NfeDetEspecificoCombustivelVO")
    .Class(TEntity(), TTable("NFE_DET_ESPECIFICO_COMBUSTIVEL"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeDetalhe, TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(CodigoAnp, TColumn("CODIGO_ANP", "Codigo Anp", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Codif, TColumn("CODIF", "Codif", 168, ldAll, false))
    VO_PROPERTY(QuantidadeTempAmbiente, TColumn("QUANTIDADE_TEMP_AMBIENTE", "Quantidade Temp Ambiente", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(UfConsumo, TColumn("UF_CONSUMO", "Uf Consumo", 16, ldAll, false))
    VO_PROPERTY(BaseCalculoCide, TColumn("BASE_CALCULO_CIDE", "Base Calculo Cide", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(AliquotaCide, TColumn("ALIQUOTA_CIDE", "Aliquota Cide", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorCide, TColumn("VALOR_CIDE", "Valor Cide", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
