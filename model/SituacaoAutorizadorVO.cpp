/*
 * Describes TSituacaoAutorizadorVO's fields to the VO framework with only TEntity, so
 * FinishClassInfo never sets its Table.
 */
#include "model/SituacaoAutorizadorVO.h"

QUOR_VO_CLASS(TSituacaoAutorizadorVO, "SituacaoAutorizadorVO");

void TSituacaoAutorizadorVO::Describe(TVOClassBuilder<TSituacaoAutorizadorVO>& vo) {
    // No table: the object only travels.
    vo.Class(TEntity());
    // The key has no TGeneratedValue, unlike the table-backed classes, yet it still becomes
    // IdProperty with field FID.
    vo.Property(VO_MEMBER(Id), TId("ID"), CodeFormat());
    vo.Property(VO_MEMBER(ForaDesde), TColumn("FORA_DESDE", "Fora Desde", 120, ldAll, false));
    vo.Property(VO_MEMBER(Motivo), TColumn("MOTIVO", "Motivo", 400, ldAll, false));
    vo.Property(VO_MEMBER(Pendentes), TColumn("PENDENTES", "Pendentes", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Rejeitadas), TColumn("REJEITADAS", "Rejeitadas", 80, ldAll, false), CodeFormat());
}
