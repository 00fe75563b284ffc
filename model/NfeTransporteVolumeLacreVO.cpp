/*
 * Maps TNfeTransporteVolumeLacreVO to NFE_TRANSPORTE_VOLUME_LACRE, the rows held in a volume's
 * ListaNfeTransporteVolumeLacreVO and tied back through ID_NFE_TRANSPORTE_VOLUME.
 */
#include "model/NfeTransporteVolumeLacreVO.h"

QUOR_VO_CLASS(TNfeTransporteVolumeLacreVO, "NfeTransporteVolumeLacreVO");

void TNfeTransporteVolumeLacreVO::Describe(TVOClassBuilder<TNfeTransporteVolumeLacreVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_TRANSPORTE_VOLUME_LACRE"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeTransporteVolume),
                TColumn("ID_NFE_TRANSPORTE_VOLUME", "Id Nfe Transporte Volume", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Numero), TColumn("NUMERO", "Numero", 450, ldAll, false));
    // Field pins FPersiste; otherwise FinishClassInfo would derive FPERSISTE from the column.
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
