/*
 * Describes how TNfeDetalheImpostoCofinsVO maps to table NFE_DETALHE_IMPOSTO_COFINS. Quantity,
 * base, both rates and the tax value are long double with AmountFormat. CstCofins is a string with
 * no format.
 */
#include "model/NfeDetalheImpostoCofinsVO.h"

QUOR_VO_CLASS(TNfeDetalheImpostoCofinsVO, "NfeDetalheImpostoCofinsVO");

void TNfeDetalheImpostoCofinsVO::Describe(TVOClassBuilder<TNfeDetalheImpostoCofinsVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DETALHE_IMPOSTO_COFINS"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(CstCofins), TColumn("CST_COFINS", "Cst Cofins", 16, ldAll, false));
    vo.Property(VO_MEMBER(QuantidadeVendida), TColumn("QUANTIDADE_VENDIDA", "Quantidade Vendida", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(BaseCalculoCofins), TColumn("BASE_CALCULO_COFINS", "Base Calculo Cofins", 168, ldAll, false),
                AmountFormat());
    // The rate is stored twice, as AliquotaCofinsPercentual and AliquotaCofinsReais. Both are
    // separate long double columns with AmountFormat.
    vo.Property(VO_MEMBER(AliquotaCofinsPercentual),
                TColumn("ALIQUOTA_COFINS_PERCENTUAL", "Aliquota Cofins Percentual", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(AliquotaCofinsReais),
                TColumn("ALIQUOTA_COFINS_REAIS", "Aliquota Cofins Reais", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorCofins), TColumn("VALOR_COFINS", "Valor Cofins", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
