/*
 * Describes how TNfeDetalheImpostoIpiVO maps to table NFE_DETALHE_IMPOSTO_IPI. String codes such
 * as EnquadramentoIpi, CstIpi and the seal code take no format. QuantidadeSeloIpi is an int with
 * CodeFormat. The base, rate, taxable quantity, unit value and tax value are long double with
 * AmountFormat.
 */
#include "model/NfeDetalheImpostoIpiVO.h"

QUOR_VO_CLASS(TNfeDetalheImpostoIpiVO, "NfeDetalheImpostoIpiVO");

void TNfeDetalheImpostoIpiVO::Describe(TVOClassBuilder<TNfeDetalheImpostoIpiVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DETALHE_IMPOSTO_IPI"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(EnquadramentoIpi), TColumn("ENQUADRAMENTO_IPI", "Enquadramento Ipi", 40, ldAll, false));
    // CnpjProdutor is registered without CnpjFormat, unlike the Cnpj column in the import
    // declaration, so it is shown as plain text.
    vo.Property(VO_MEMBER(CnpjProdutor), TColumn("CNPJ_PRODUTOR", "Cnpj Produtor", 112, ldAll, false));
    vo.Property(VO_MEMBER(CodigoSeloIpi), TColumn("CODIGO_SELO_IPI", "Codigo Selo Ipi", 450, ldAll, false));
    // QuantidadeSeloIpi is an int count, so it takes CodeFormat rather than AmountFormat.
    vo.Property(VO_MEMBER(QuantidadeSeloIpi), TColumn("QUANTIDADE_SELO_IPI", "Quantidade Selo Ipi", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(EnquadramentoLegalIpi),
                TColumn("ENQUADRAMENTO_LEGAL_IPI", "Enquadramento Legal Ipi", 24, ldAll, false));
    vo.Property(VO_MEMBER(CstIpi), TColumn("CST_IPI", "Cst Ipi", 16, ldAll, false));
    vo.Property(VO_MEMBER(ValorBaseCalculoIpi),
                TColumn("VALOR_BASE_CALCULO_IPI", "Valor Base Calculo Ipi", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(AliquotaIpi), TColumn("ALIQUOTA_IPI", "Aliquota Ipi", 168, ldAll, false), AmountFormat());
    // QuantidadeUnidadeTributavel and ValorUnidadeTributavel are long double, so both take
    // AmountFormat despite one being a quantity.
    vo.Property(VO_MEMBER(QuantidadeUnidadeTributavel),
                TColumn("QUANTIDADE_UNIDADE_TRIBUTAVEL", "Quantidade Unidade Tributavel", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorUnidadeTributavel),
                TColumn("VALOR_UNIDADE_TRIBUTAVEL", "Valor Unidade Tributavel", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIpi), TColumn("VALOR_IPI", "Valor Ipi", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
