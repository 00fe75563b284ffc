#include "model/NfeNumeroVO.h"

QUOR_VO_CLASS(TNfeNumeroVO, "NfeNumeroVO")
    .Class(TEntity(), TTable("NFE_NUMERO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdEmpresa, TColumn("ID_EMPRESA", "Id Empresa", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Serie, TColumn("SERIE", "Serie", 24, ldAll, false))
    VO_PROPERTY(Numero, TColumn("NUMERO", "Numero", 80, ldAll, false), TFormatter("000000", taCenter))
QUOR_VO_END
