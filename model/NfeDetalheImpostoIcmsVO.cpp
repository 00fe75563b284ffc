/*
 * Describes how TNfeDetalheImpostoIcmsVO maps to table NFE_DETALHE_IMPOSTO_ICMS, the widest record
 * in this group. Each int member is registered with CodeFormat and each long double with
 * AmountFormat. The three strings CstIcms, Csosn and UfSt take no format. Describe refers to every
 * member by name through VO_MEMBER, so renaming a header field means renaming its entry here as
 * well.
 */
#include "model/NfeDetalheImpostoIcmsVO.h"

QUOR_VO_CLASS(TNfeDetalheImpostoIcmsVO, "NfeDetalheImpostoIcmsVO");

void TNfeDetalheImpostoIcmsVO::Describe(TVOClassBuilder<TNfeDetalheImpostoIcmsVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DETALHE_IMPOSTO_ICMS"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    // OrigemMercadoria, ModalidadeBcIcms, MotivoDesoneracaoIcms and ModalidadeBcIcmsSt are the int
    // codes in this record. Each one takes CodeFormat.
    vo.Property(VO_MEMBER(OrigemMercadoria), TColumn("ORIGEM_MERCADORIA", "Origem Mercadoria", 80, ldAll, false),
                CodeFormat());
    // CstIcms and Csosn are separate string columns, 16 and 24 respectively, and neither takes a
    // format.
    vo.Property(VO_MEMBER(CstIcms), TColumn("CST_ICMS", "Cst Icms", 16, ldAll, false));
    vo.Property(VO_MEMBER(Csosn), TColumn("CSOSN", "Csosn", 24, ldAll, false));
    vo.Property(VO_MEMBER(ModalidadeBcIcms), TColumn("MODALIDADE_BC_ICMS", "Modalidade Bc Icms", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(TaxaReducaoBcIcms),
                TColumn("TAXA_REDUCAO_BC_ICMS", "Taxa Reducao Bc Icms", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(BaseCalculoIcms), TColumn("BASE_CALCULO_ICMS", "Base Calculo Icms", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(AliquotaIcms), TColumn("ALIQUOTA_ICMS", "Aliquota Icms", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIcms), TColumn("VALOR_ICMS", "Valor Icms", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIcmsOperacao), TColumn("VALOR_ICMS_OPERACAO", "Valor Icms Operacao", 168, ldAll, false),
                AmountFormat());
    // PercentualDiferimento and ValorIcmsDiferido form a pair, a percentage and a value, and both
    // are long double with AmountFormat.
    vo.Property(VO_MEMBER(PercentualDiferimento),
                TColumn("PERCENTUAL_DIFERIMENTO", "Percentual Diferimento", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIcmsDiferido), TColumn("VALOR_ICMS_DIFERIDO", "Valor Icms Diferido", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(MotivoDesoneracaoIcms),
                TColumn("MOTIVO_DESONERACAO_ICMS", "Motivo Desoneracao Icms", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(ValorIcmsDesonerado),
                TColumn("VALOR_ICMS_DESONERADO", "Valor Icms Desonerado", 168, ldAll, false), AmountFormat());
    // From here to ValorIcmsStDestino are the St fields. The one int, ModalidadeBcIcmsSt, takes
    // CodeFormat; the rest are long double with AmountFormat.
    vo.Property(VO_MEMBER(ModalidadeBcIcmsSt),
                TColumn("MODALIDADE_BC_ICMS_ST", "Modalidade Bc Icms St", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(PercentualMvaIcmsSt),
                TColumn("PERCENTUAL_MVA_ICMS_ST", "Percentual Mva Icms St", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(PercentualReducaoBcIcmsSt),
                TColumn("PERCENTUAL_REDUCAO_BC_ICMS_ST", "Percentual Reducao Bc Icms St", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorBaseCalculoIcmsSt),
                TColumn("VALOR_BASE_CALCULO_ICMS_ST", "Valor Base Calculo Icms St", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(AliquotaIcmsSt), TColumn("ALIQUOTA_ICMS_ST", "Aliquota Icms St", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorIcmsSt), TColumn("VALOR_ICMS_ST", "Valor Icms St", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorBcIcmsStRetido),
                TColumn("VALOR_BC_ICMS_ST_RETIDO", "Valor Bc Icms St Retido", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIcmsStRetido),
                TColumn("VALOR_ICMS_ST_RETIDO", "Valor Icms St Retido", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorBcIcmsStDestino),
                TColumn("VALOR_BC_ICMS_ST_DESTINO", "Valor Bc Icms St Destino", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIcmsStDestino),
                TColumn("VALOR_ICMS_ST_DESTINO", "Valor Icms St Destino", 168, ldAll, false), AmountFormat());
    // AliquotaCreditoIcmsSn and ValorCreditoIcmsSn are a rate and value pair, both AmountFormat.
    vo.Property(VO_MEMBER(AliquotaCreditoIcmsSn),
                TColumn("ALIQUOTA_CREDITO_ICMS_SN", "Aliquota Credito Icms Sn", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorCreditoIcmsSn),
                TColumn("VALOR_CREDITO_ICMS_SN", "Valor Credito Icms Sn", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(PercentualBcOperacaoPropria),
                TColumn("PERCENTUAL_BC_OPERACAO_PROPRIA", "Percentual Bc Operacao Propria", 168, ldAll, false),
                AmountFormat());
    // UfSt is the last string column, given no format, like the other UF columns in these records.
    vo.Property(VO_MEMBER(UfSt), TColumn("UF_ST", "Uf St", 16, ldAll, false));
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
