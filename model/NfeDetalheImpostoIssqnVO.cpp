/*
 * Describes how TNfeDetalheImpostoIssqnVO maps to table NFE_DETALHE_IMPOSTO_ISSQN. Each long
 * double amount, from the base through deductions, discounts and withholding, gets AmountFormat.
 * Each int code, including the municipality, service-list item, country and both indicators, gets
 * CodeFormat. CodigoServico and NumeroProcesso are strings with no format.
 */
#include "model/NfeDetalheImpostoIssqnVO.h"

QUOR_VO_CLASS(TNfeDetalheImpostoIssqnVO, "NfeDetalheImpostoIssqnVO");

void TNfeDetalheImpostoIssqnVO::Describe(TVOClassBuilder<TNfeDetalheImpostoIssqnVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DETALHE_IMPOSTO_ISSQN"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(BaseCalculoIssqn), TColumn("BASE_CALCULO_ISSQN", "Base Calculo Issqn", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(AliquotaIssqn), TColumn("ALIQUOTA_ISSQN", "Aliquota Issqn", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorIssqn), TColumn("VALOR_ISSQN", "Valor Issqn", 168, ldAll, false), AmountFormat());
    // MunicipioIssqn and ItemListaServicos are ints, so they take CodeFormat like the keys.
    vo.Property(VO_MEMBER(MunicipioIssqn), TColumn("MUNICIPIO_ISSQN", "Municipio Issqn", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(ItemListaServicos), TColumn("ITEM_LISTA_SERVICOS", "Item Lista Servicos", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(ValorDeducao), TColumn("VALOR_DEDUCAO", "Valor Deducao", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorOutrasRetencoes),
                TColumn("VALOR_OUTRAS_RETENCOES", "Valor Outras Retencoes", 168, ldAll, false), AmountFormat());
    // ValorDescontoIncondicionado and ValorDescontoCondicionado are kept as separate AmountFormat
    // columns.
    vo.Property(VO_MEMBER(ValorDescontoIncondicionado),
                TColumn("VALOR_DESCONTO_INCONDICIONADO", "Valor Desconto Incondicionado", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorDescontoCondicionado),
                TColumn("VALOR_DESCONTO_CONDICIONADO", "Valor Desconto Condicionado", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorRetencaoIss), TColumn("VALOR_RETENCAO_ISS", "Valor Retencao Iss", 168, ldAll, false),
                AmountFormat());
    // IndicadorExigibilidadeIss and IndicadorIncentivoFiscal below are int indicators, registered
    // with CodeFormat.
    vo.Property(VO_MEMBER(IndicadorExigibilidadeIss),
                TColumn("INDICADOR_EXIGIBILIDADE_ISS", "Indicador Exigibilidade Iss", 80, ldAll, false), CodeFormat());
    // CodigoServico is text, with 160, unlike the int ItemListaServicos above it.
    vo.Property(VO_MEMBER(CodigoServico), TColumn("CODIGO_SERVICO", "Codigo Servico", 160, ldAll, false));
    vo.Property(VO_MEMBER(MunicipioIncidencia),
                TColumn("MUNICIPIO_INCIDENCIA", "Municipio Incidencia", 80, ldAll, false), CodeFormat());
    // The property, column and label all keep the spelling PaisSevicoPrestado, so any rename must
    // change all three together with the header field.
    vo.Property(VO_MEMBER(PaisSevicoPrestado),
                TColumn("PAIS_SEVICO_PRESTADO", "Pais Sevico Prestado", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(NumeroProcesso), TColumn("NUMERO_PROCESSO", "Numero Processo", 240, ldAll, false));
    vo.Property(VO_MEMBER(IndicadorIncentivoFiscal),
                TColumn("INDICADOR_INCENTIVO_FISCAL", "Indicador Incentivo Fiscal", 80, ldAll, false), CodeFormat());
    // As in every record here, Persiste closes the list with ldNone, true and the explicit field
    // FPersiste.
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
