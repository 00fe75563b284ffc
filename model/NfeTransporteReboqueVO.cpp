/*
 * Maps a trailer record to NFE_TRANSPORTE_REBOQUE, linked to a transport record through
 * ID_NFE_TRANSPORTE instead of to an invoice header.
 */
#include "model/NfeTransporteReboqueVO.h"

QUOR_VO_CLASS(TNfeTransporteReboqueVO, "NfeTransporteReboqueVO");

void TNfeTransporteReboqueVO::Describe(TVOClassBuilder<TNfeTransporteReboqueVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_TRANSPORTE_REBOQUE"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeTransporte), TColumn("ID_NFE_TRANSPORTE", "Id Nfe Transporte", 80, ldAll, false),
                CodeFormat());
    // Placa, Uf and Rntc are text with no formatter, and Persiste is bound to FPersiste with
    // ldNone.
    vo.Property(VO_MEMBER(Placa), TColumn("PLACA", "Placa", 64, ldAll, false));
    vo.Property(VO_MEMBER(Uf), TColumn("UF", "Uf", 16, ldAll, false));
    vo.Property(VO_MEMBER(Rntc), TColumn("RNTC", "Rntc", 160, ldAll, false));
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
