#include "model/FinLancamentoReceberVO.h"

TFinLancamentoReceberVO::TFinLancamentoReceberVO()
    : ListaParcelaReceberVO(std::make_unique<TObjectList<TFinParcelaReceberVO>>()) {}

QUOR_VO_CLASS(TFinLancamentoReceberVO, "FinLancamentoReceberVO")
    .Class(TEntity(), TTable("FIN_LANCAMENTO_RECEBER"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdFinDocumentoOrigem, TColumn("ID_FIN_DOCUMENTO_ORIGEM", "Id Fin Documento Origem", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(IdCliente, TColumn("ID_CLIENTE", "Id Cliente", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(QuantidadeParcela, TColumn("QUANTIDADE_PARCELA", "Quantidade Parcela", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(ValorTotal, TColumn("VALOR_TOTAL", "Valor Total", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorAReceber, TColumn("VALOR_A_RECEBER", "Valor A Receber", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(DataLancamento, TColumn("DATA_LANCAMENTO", "Data Lancamento", 80, ldAll, false))
    VO_PROPERTY(NumeroDocumento, TColumn("NUMERO_DOCUMENTO", "Numero Documento", 400, ldAll, false))
    VO_PROPERTY(PrimeiroVencimento, TColumn("PRIMEIRO_VENCIMENTO", "Primeiro Vencimento", 80, ldAll, false))
    VO_PROPERTY(TaxaComissao, TColumn("TAXA_COMISSAO", "Taxa Comissao", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorComissao, TColumn("VALOR_COMISSAO", "Valor Comissao", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(IntervaloEntreParcelas, TColumn("INTERVALO_ENTRE_PARCELAS", "Intervalo Entre Parcelas", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(CodigoModuloLcto, TColumn("CODIGO_MODULO_LCTO", "Codigo Modulo Lcto", 24, ldAll, false))
    VO_PROPERTY(ListaParcelaReceberVO, TManyValuedAssociation("ID_FIN_LANCAMENTO_RECEBER", "ID"))
QUOR_VO_END
