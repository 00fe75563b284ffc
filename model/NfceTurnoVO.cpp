#include "model/NfceTurnoVO.h"

QUOR_VO_CLASS(TNfceTurnoVO, "NfceTurnoVO")
    .Class(TEntity(), TTable("NFCE_TURNO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(Descricao, TColumn("DESCRICAO", "Descricao", 80, ldAll, false))
    VO_PROPERTY(HoraInicio, TColumn("HORA_INICIO", "Hora Inicio", 64, ldAll, false))
    VO_PROPERTY(HoraFim, TColumn("HORA_FIM", "Hora Fim", 64, ldAll, false))
QUOR_VO_END
