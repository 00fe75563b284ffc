/*
 * Describes how TNfeDetEspecificoCombustivelVO maps to table NFE_DET_ESPECIFICO_COMBUSTIVEL. Int
 * members take CodeFormat and long double members take AmountFormat. Strings take neither.
 */
#include "model/NfeDetEspecificoCombustivelVO.h"

QUOR_VO_CLASS(TNfeDetEspecificoCombustivelVO, "NfeDetEspecificoCombustivelVO");

void TNfeDetEspecificoCombustivelVO::Describe(TVOClassBuilder<TNfeDetEspecificoCombustivelVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DET_ESPECIFICO_COMBUSTIVEL"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(CodigoAnp), TColumn("CODIGO_ANP", "Codigo Anp", 80, ldAll, false), CodeFormat());
    // Codif is a string, so it has no format, although it shares the 168 used by the amount
    // columns.
    vo.Property(VO_MEMBER(Codif), TColumn("CODIF", "Codif", 168, ldAll, false));
    vo.Property(VO_MEMBER(QuantidadeTempAmbiente),
                TColumn("QUANTIDADE_TEMP_AMBIENTE", "Quantidade Temp Ambiente", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(UfConsumo), TColumn("UF_CONSUMO", "Uf Consumo", 16, ldAll, false));
    // BaseCalculoCide, AliquotaCide and ValorCide are all long double and all registered with
    // AmountFormat, like QuantidadeTempAmbiente above.
    vo.Property(VO_MEMBER(BaseCalculoCide), TColumn("BASE_CALCULO_CIDE", "Base Calculo Cide", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(AliquotaCide), TColumn("ALIQUOTA_CIDE", "Aliquota Cide", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorCide), TColumn("VALOR_CIDE", "Valor Cide", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
