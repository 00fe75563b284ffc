/*
 * Builds and describes TNfceMovimentoVO, the NFCE_MOVIMENTO record with its own opening and
 * closing dates, times and totals. The constructor allocates five single associated objects and
 * three owned lists. Describe maps the ids, the dates, the text times, eleven AmountFormat totals
 * and a status column, and then declares the associations. Single associations follow keys stored
 * in this row. The fechamento, suprimento and sangria lists are gathered from child rows whose
 * ID_NFCE_MOVIMENTO equals this ID.
 */
#include "model/NfceMovimentoVO.h"

// Every association and list is created here, so a new movimento can have nested fields set and
// children added without null checks; the lists start allocated but empty.
TNfceMovimentoVO::TNfceMovimentoVO()
    : NfceCaixaVO(std::make_unique<TNfceCaixaVO>()), NfceEmpresaVO(std::make_unique<TEmpresaVO>()),
      NfceTurnoVO(std::make_unique<TNfceTurnoVO>()), NfceOperadorVO(std::make_unique<TNfceOperadorVO>()),
      NfceGerenteVO(std::make_unique<TNfceOperadorVO>()),
      ListaNfceFechamentoVO(std::make_unique<TObjectList<TNfceFechamentoVO>>()),
      ListaNfceSuprimentoVO(std::make_unique<TObjectList<TNfceSuprimentoVO>>()),
      ListaNfceSangriaVO(std::make_unique<TObjectList<TNfceSangriaVO>>()) {}

QUOR_VO_CLASS(TNfceMovimentoVO, "NfceMovimentoVO");

void TNfceMovimentoVO::Describe(TVOClassBuilder<TNfceMovimentoVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_MOVIMENTO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfceCaixa), TColumn("ID_NFCE_CAIXA", "Id Nfce Caixa", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(IdNfceOperador), TColumn("ID_NFCE_OPERADOR", "Id Nfce Operador", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(IdNfceTurno), TColumn("ID_NFCE_TURNO", "Id Nfce Turno", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(IdEmpresa), TColumn("ID_EMPRESA", "Id Empresa", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(IdGerenteSupervisor),
                TColumn("ID_GERENTE_SUPERVISOR", "Id Gerente Supervisor", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(DataAbertura), TColumn("DATA_ABERTURA", "Data Abertura", 80, ldAll, false));
    // Times are stored as text in separate columns, next to the TDateTime date columns they belong
    // with.
    vo.Property(VO_MEMBER(HoraAbertura), TColumn("HORA_ABERTURA", "Hora Abertura", 64, ldAll, false));
    vo.Property(VO_MEMBER(DataFechamento), TColumn("DATA_FECHAMENTO", "Data Fechamento", 80, ldAll, false));
    vo.Property(VO_MEMBER(HoraFechamento), TColumn("HORA_FECHAMENTO", "Hora Fechamento", 64, ldAll, false));
    vo.Property(VO_MEMBER(TotalSuprimento), TColumn("TOTAL_SUPRIMENTO", "Total Suprimento", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(TotalSangria), TColumn("TOTAL_SANGRIA", "Total Sangria", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(TotalNaoFiscal), TColumn("TOTAL_NAO_FISCAL", "Total Nao Fiscal", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(TotalVenda), TColumn("TOTAL_VENDA", "Total Venda", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(TotalDesconto), TColumn("TOTAL_DESCONTO", "Total Desconto", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(TotalAcrescimo), TColumn("TOTAL_ACRESCIMO", "Total Acrescimo", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(TotalFinal), TColumn("TOTAL_FINAL", "Total Final", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(TotalRecebido), TColumn("TOTAL_RECEBIDO", "Total Recebido", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(TotalTroco), TColumn("TOTAL_TROCO", "Total Troco", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(TotalCancelado), TColumn("TOTAL_CANCELADO", "Total Cancelado", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(StatusMovimento), TColumn("STATUS_MOVIMENTO", "Status Movimento", 8, ldAll, false));
    vo.Property(VO_MEMBER(NfceCaixaVO), TAssociation("ID", "ID_NFCE_CAIXA"));
    // Field("FEmpresaVO") gives this property a field name that differs from its member name
    // NfceEmpresaVO; it is the only property in this class that sets one.
    vo.Property(VO_MEMBER(NfceEmpresaVO), TAssociation("ID", "ID_EMPRESA")).Field("FEmpresaVO");
    vo.Property(VO_MEMBER(NfceTurnoVO), TAssociation("ID", "ID_NFCE_TURNO"));
    // Operador and gerente both load a TNfceOperadorVO from the same table and differ only in
    // which column of this row supplies the key: ID_NFCE_OPERADOR versus ID_GERENTE_SUPERVISOR.
    vo.Property(VO_MEMBER(NfceOperadorVO), TAssociation("ID", "ID_NFCE_OPERADOR"));
    vo.Property(VO_MEMBER(NfceGerenteVO), TAssociation("ID", "ID_GERENTE_SUPERVISOR"));
    // The pairing mirrors the single associations with sides swapped: the child table's
    // ID_NFCE_MOVIMENTO is matched against this row's ID, and the two lists below work the same
    // way.
    vo.Property(VO_MEMBER(ListaNfceFechamentoVO), TManyValuedAssociation("ID_NFCE_MOVIMENTO", "ID"));
    vo.Property(VO_MEMBER(ListaNfceSuprimentoVO), TManyValuedAssociation("ID_NFCE_MOVIMENTO", "ID"));
    vo.Property(VO_MEMBER(ListaNfceSangriaVO), TManyValuedAssociation("ID_NFCE_MOVIMENTO", "ID"));
}
