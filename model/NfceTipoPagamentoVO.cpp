/*
 * Maps payment types onto NFCE_TIPO_PAGAMENTO: a generated key, a code, a description and two text
 * flag columns.
 */
#include "model/NfceTipoPagamentoVO.h"

QUOR_VO_CLASS(TNfceTipoPagamentoVO, "NfceTipoPagamentoVO");

void TNfceTipoPagamentoVO::Describe(TVOClassBuilder<TNfceTipoPagamentoVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_TIPO_PAGAMENTO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(Codigo), TColumn("CODIGO", "Codigo", 24, ldAll, false));
    vo.Property(VO_MEMBER(Descricao), TColumn("DESCRICAO", "Descricao", 160, ldAll, false));
    // PERMITE_TROCO and GERA_PARCELAS are plain strings of equal width, and their values are not
    // checked here.
    vo.Property(VO_MEMBER(PermiteTroco), TColumn("PERMITE_TROCO", "Permite Troco", 8, ldAll, false));
    vo.Property(VO_MEMBER(GeraParcelas), TColumn("GERA_PARCELAS", "Gera Parcelas", 8, ldAll, false));
}
