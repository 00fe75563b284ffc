#include "model/NfeTransporteVolumeLacreVO.h"

QUOR_VO_CLASS(TNfeTransporteVolumeLacreVO, "NfeTransporteVolumeLacreVO")
    .Class(TEntity(), TTable("NFE_TRANSPORTE_VOLUME_LACRE"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeTransporteVolume, TColumn("ID_NFE_TRANSPORTE_VOLUME", "Id Nfe Transporte Volume", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Numero, TColumn("NUMERO", "Numero", 450, ldAll, false))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
