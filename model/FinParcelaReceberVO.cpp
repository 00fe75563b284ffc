/*
 * Maps TFinParcelaReceberVO onto FIN_PARCELA_RECEBER and registers it as "FinParcelaReceberVO".
 * Each instalment links to a cash account, to its receivable entry and to a status. It carries its
 * dates, its value, interest, fine and discount both as rates and as values, and its boleto data.
 */
#include "model/FinParcelaReceberVO.h"

QUOR_VO_CLASS(TFinParcelaReceberVO, "FinParcelaReceberVO");

void TFinParcelaReceberVO::Describe(TVOClassBuilder<TFinParcelaReceberVO>& vo) {
    vo.Class(TEntity(), TTable("FIN_PARCELA_RECEBER"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdContaCaixa), TColumn("ID_CONTA_CAIXA", "Id Conta Caixa", 80, ldAll, false), CodeFormat());
    // Holds the owning entry's ID. TFinLancamentoReceberVO joins its instalment list on this
    // column.
    vo.Property(VO_MEMBER(IdFinLancamentoReceber),
                TColumn("ID_FIN_LANCAMENTO_RECEBER", "Id Fin Lancamento Receber", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(IdFinStatusParcela),
                TColumn("ID_FIN_STATUS_PARCELA", "Id Fin Status Parcela", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(NumeroParcela), TColumn("NUMERO_PARCELA", "Numero Parcela", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(DataEmissao), TColumn("DATA_EMISSAO", "Data Emissao", 80, ldAll, false));
    vo.Property(VO_MEMBER(DataVencimento), TColumn("DATA_VENCIMENTO", "Data Vencimento", 80, ldAll, false));
    // DescontoAte is a TDateTime like the other two dates.
    vo.Property(VO_MEMBER(DescontoAte), TColumn("DESCONTO_ATE", "Desconto Ate", 80, ldAll, false));
    vo.Property(VO_MEMBER(Valor), TColumn("VALOR", "Valor", 168, ldAll, false), AmountFormat());
    // TaxaJuro, TaxaMulta and TaxaDesconto are mapped apart from ValorJuro, ValorMulta and
    // ValorDesconto; nothing here derives one set from the other.
    vo.Property(VO_MEMBER(TaxaJuro), TColumn("TAXA_JURO", "Taxa Juro", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(TaxaMulta), TColumn("TAXA_MULTA", "Taxa Multa", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(TaxaDesconto), TColumn("TAXA_DESCONTO", "Taxa Desconto", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorJuro), TColumn("VALOR_JURO", "Valor Juro", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorMulta), TColumn("VALOR_MULTA", "Valor Multa", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorDesconto), TColumn("VALOR_DESCONTO", "Valor Desconto", 168, ldAll, false),
                AmountFormat());
    // EmitiuBoleto is text, and BoletoNossoNumero is text whose third argument is 400.
    vo.Property(VO_MEMBER(EmitiuBoleto), TColumn("EMITIU_BOLETO", "Emitiu Boleto", 8, ldAll, false));
    vo.Property(VO_MEMBER(BoletoNossoNumero), TColumn("BOLETO_NOSSO_NUMERO", "Boleto Nosso Numero", 400, ldAll, false));
}
