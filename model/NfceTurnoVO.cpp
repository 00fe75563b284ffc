/*
 * Maps shifts onto NFCE_TURNO. Start and end hours are stored as text, so nothing here enforces
 * that one comes before the other.
 */
#include "model/NfceTurnoVO.h"

QUOR_VO_CLASS(TNfceTurnoVO, "NfceTurnoVO");

void TNfceTurnoVO::Describe(TVOClassBuilder<TNfceTurnoVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_TURNO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(Descricao), TColumn("DESCRICAO", "Descricao", 80, ldAll, false));
    vo.Property(VO_MEMBER(HoraInicio), TColumn("HORA_INICIO", "Hora Inicio", 64, ldAll, false));
    vo.Property(VO_MEMBER(HoraFim), TColumn("HORA_FIM", "Hora Fim", 64, ldAll, false));
}
