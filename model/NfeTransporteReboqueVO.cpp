#include "model/NfeTransporteReboqueVO.h"

QUOR_VO_CLASS(TNfeTransporteReboqueVO, "NfeTransporteReboqueVO")
    .Class(TEntity(), TTable("NFE_TRANSPORTE_REBOQUE"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeTransporte, TColumn("ID_NFE_TRANSPORTE", "Id Nfe Transporte", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Placa, TColumn("PLACA", "Placa", 64, ldAll, false))
    VO_PROPERTY(Uf, TColumn("UF", "Uf", 16, ldAll, false))
    VO_PROPERTY(Rntc, TColumn("RNTC", "Rntc", 160, ldAll, false))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
