#include "model/NfeDetalheImpostoPisVO.h"

QUOR_VO_CLASS(TNfeDetalheImpostoPisVO, "NfeDetalheImpostoPisVO");

void TNfeDetalheImpostoPisVO::Describe(TVOClassBuilder<TNfeDetalheImpostoPisVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DETALHE_IMPOSTO_PIS"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    // CstPis is text, so it gets no formatter, unlike the numeric columns around it.
    vo.Property(VO_MEMBER(CstPis), TColumn("CST_PIS", "Cst Pis", 16, ldAll, false));
    vo.Property(VO_MEMBER(QuantidadeVendida), TColumn("QUANTIDADE_VENDIDA", "Quantidade Vendida", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorBaseCalculoPis),
                TColumn("VALOR_BASE_CALCULO_PIS", "Valor Base Calculo Pis", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(AliquotaPisPercentual),
                TColumn("ALIQUOTA_PIS_PERCENTUAL", "Aliquota Pis Percentual", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(AliquotaPisReais), TColumn("ALIQUOTA_PIS_REAIS", "Aliquota Pis Reais", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorPis), TColumn("VALOR_PIS", "Valor Pis", 168, ldAll, false), AmountFormat());
    // Persiste differs from the data columns in using ldNone and true, and it is bound by name to
    // the FPersiste field.
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
