/*
 * Maps TFinLancamentoReceberVO onto FIN_LANCAMENTO_RECEBER and registers it as
 * "FinLancamentoReceberVO". A receivable entry holds its totals, dates, commission and instalment
 * settings. It owns its TFinParcelaReceberVO instalments through ListaParcelaReceberVO, which the
 * constructor sets to an empty list.
 */
#include "model/FinLancamentoReceberVO.h"

// A new entry starts with an empty, owned instalment list rather than a null pointer.
TFinLancamentoReceberVO::TFinLancamentoReceberVO()
    : ListaParcelaReceberVO(std::make_unique<TObjectList<TFinParcelaReceberVO>>()) {}

QUOR_VO_CLASS(TFinLancamentoReceberVO, "FinLancamentoReceberVO");

void TFinLancamentoReceberVO::Describe(TVOClassBuilder<TFinLancamentoReceberVO>& vo) {
    vo.Class(TEntity(), TTable("FIN_LANCAMENTO_RECEBER"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdFinDocumentoOrigem),
                TColumn("ID_FIN_DOCUMENTO_ORIGEM", "Id Fin Documento Origem", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(IdCliente), TColumn("ID_CLIENTE", "Id Cliente", 80, ldAll, false), CodeFormat());
    // QuantidadeParcela and IntervaloEntreParcelas are integers formatted with CodeFormat, not
    // amounts.
    vo.Property(VO_MEMBER(QuantidadeParcela), TColumn("QUANTIDADE_PARCELA", "Quantidade Parcela", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(ValorTotal), TColumn("VALOR_TOTAL", "Valor Total", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorAReceber), TColumn("VALOR_A_RECEBER", "Valor A Receber", 168, ldAll, false),
                AmountFormat());
    // DataLancamento and PrimeiroVencimento are TDateTime members.
    vo.Property(VO_MEMBER(DataLancamento), TColumn("DATA_LANCAMENTO", "Data Lancamento", 80, ldAll, false));
    vo.Property(VO_MEMBER(NumeroDocumento), TColumn("NUMERO_DOCUMENTO", "Numero Documento", 400, ldAll, false));
    vo.Property(VO_MEMBER(PrimeiroVencimento), TColumn("PRIMEIRO_VENCIMENTO", "Primeiro Vencimento", 80, ldAll, false));
    vo.Property(VO_MEMBER(TaxaComissao), TColumn("TAXA_COMISSAO", "Taxa Comissao", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorComissao), TColumn("VALOR_COMISSAO", "Valor Comissao", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(IntervaloEntreParcelas),
                TColumn("INTERVALO_ENTRE_PARCELAS", "Intervalo Entre Parcelas", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(CodigoModuloLcto), TColumn("CODIGO_MODULO_LCTO", "Codigo Modulo Lcto", 24, ldAll, false));
    // Instalments are matched by their ID_FIN_LANCAMENTO_RECEBER column against this entry's ID;
    // TFinParcelaReceberVO maps that column as IdFinLancamentoReceber.
    vo.Property(VO_MEMBER(ListaParcelaReceberVO), TManyValuedAssociation("ID_FIN_LANCAMENTO_RECEBER", "ID"));
}
