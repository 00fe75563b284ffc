#include "model/NfeDetalheImpostoIpiVO.h"

QUOR_VO_CLASS(TNfeDetalheImpostoIpiVO, "NfeDetalheImpostoIpiVO")
    .Class(TEntity(), TTable("NFE_DETALHE_IMPOSTO_IPI"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeDetalhe, TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(EnquadramentoIpi, TColumn("ENQUADRAMENTO_IPI", "Enquadramento Ipi", 40, ldAll, false))
    VO_PROPERTY(CnpjProdutor, TColumn("CNPJ_PRODUTOR", "Cnpj Produtor", 112, ldAll, false))
    VO_PROPERTY(CodigoSeloIpi, TColumn("CODIGO_SELO_IPI", "Codigo Selo Ipi", 450, ldAll, false))
    VO_PROPERTY(QuantidadeSeloIpi, TColumn("QUANTIDADE_SELO_IPI", "Quantidade Selo Ipi", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(EnquadramentoLegalIpi, TColumn("ENQUADRAMENTO_LEGAL_IPI", "Enquadramento Legal Ipi", 24, ldAll, false))
    VO_PROPERTY(CstIpi, TColumn("CST_IPI", "Cst Ipi", 16, ldAll, false))
    VO_PROPERTY(ValorBaseCalculoIpi, TColumn("VALOR_BASE_CALCULO_IPI", "Valor Base Calculo Ipi", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(AliquotaIpi, TColumn("ALIQUOTA_IPI", "Aliquota Ipi", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(QuantidadeUnidadeTributavel, TColumn("QUANTIDADE_UNIDADE_TRIBUTAVEL", "Quantidade Unidade Tributavel", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorUnidadeTributavel, TColumn("VALOR_UNIDADE_TRIBUTAVEL", "Valor Unidade Tributavel", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorIpi, TColumn("VALOR_IPI", "Valor Ipi", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
