#include "model/NfceMovimentoVO.h"

TNfceMovimentoVO::TNfceMovimentoVO()
    : NfceCaixaVO(std::make_unique<TNfceCaixaVO>()),
      NfceEmpresaVO(std::make_unique<TEmpresaVO>()),
      NfceTurnoVO(std::make_unique<TNfceTurnoVO>()),
      NfceOperadorVO(std::make_unique<TNfceOperadorVO>()),
      NfceGerenteVO(std::make_unique<TNfceOperadorVO>()),
      ListaNfceFechamentoVO(std::make_unique<TObjectList<TNfceFechamentoVO>>()),
      ListaNfceSuprimentoVO(std::make_unique<TObjectList<TNfceSuprimentoVO>>()),
      ListaNfceSangriaVO(std::make_unique<TObjectList<TNfceSangriaVO>>()) {}

QUOR_VO_CLASS(TNfceMovimentoVO, "NfceMovimentoVO")
    .Class(TEntity(), TTable("NFCE_MOVIMENTO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfceCaixa, TColumn("ID_NFCE_CAIXA", "Id Nfce Caixa", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfceOperador, TColumn("ID_NFCE_OPERADOR", "Id Nfce Operador", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfceTurno, TColumn("ID_NFCE_TURNO", "Id Nfce Turno", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(IdEmpresa, TColumn("ID_EMPRESA", "Id Empresa", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(IdGerenteSupervisor, TColumn("ID_GERENTE_SUPERVISOR", "Id Gerente Supervisor", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(DataAbertura, TColumn("DATA_ABERTURA", "Data Abertura", 80, ldAll, false))
    VO_PROPERTY(HoraAbertura, TColumn("HORA_ABERTURA", "Hora Abertura", 64, ldAll, false))
    VO_PROPERTY(DataFechamento, TColumn("DATA_FECHAMENTO", "Data Fechamento", 80, ldAll, false))
    VO_PROPERTY(HoraFechamento, TColumn("HORA_FECHAMENTO", "Hora Fechamento", 64, ldAll, false))
    VO_PROPERTY(TotalSuprimento, TColumn("TOTAL_SUPRIMENTO", "Total Suprimento", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(TotalSangria, TColumn("TOTAL_SANGRIA", "Total Sangria", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(TotalNaoFiscal, TColumn("TOTAL_NAO_FISCAL", "Total Nao Fiscal", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(TotalVenda, TColumn("TOTAL_VENDA", "Total Venda", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(TotalDesconto, TColumn("TOTAL_DESCONTO", "Total Desconto", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(TotalAcrescimo, TColumn("TOTAL_ACRESCIMO", "Total Acrescimo", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(TotalFinal, TColumn("TOTAL_FINAL", "Total Final", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(TotalRecebido, TColumn("TOTAL_RECEBIDO", "Total Recebido", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(TotalTroco, TColumn("TOTAL_TROCO", "Total Troco", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(TotalCancelado, TColumn("TOTAL_CANCELADO", "Total Cancelado", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(StatusMovimento, TColumn("STATUS_MOVIMENTO", "Status Movimento", 8, ldAll, false))
    VO_PROPERTY(NfceCaixaVO, TAssociation("ID", "ID_NFCE_CAIXA"))
    VO_PROPERTY(NfceEmpresaVO, TAssociation("ID", "ID_EMPRESA")).Field("FEmpresaVO")
    VO_PROPERTY(NfceTurnoVO, TAssociation("ID", "ID_NFCE_TURNO"))
    VO_PROPERTY(NfceOperadorVO, TAssociation("ID", "ID_NFCE_OPERADOR"))
    VO_PROPERTY(NfceGerenteVO, TAssociation("ID", "ID_GERENTE_SUPERVISOR"))
    VO_PROPERTY(ListaNfceFechamentoVO, TManyValuedAssociation("ID_NFCE_MOVIMENTO", "ID"))
    VO_PROPERTY(ListaNfceSuprimentoVO, TManyValuedAssociation("ID_NFCE_MOVIMENTO", "ID"))
    VO_PROPERTY(ListaNfceSangriaVO, TManyValuedAssociation("ID_NFCE_MOVIMENTO", "ID"))
QUOR_VO_END
