#include "model/NfeProcessoReferenciadoVO.h"

QUOR_VO_CLASS(TNfeProcessoReferenciadoVO, "NfeProcessoReferenciadoVO")
    .Class(TEntity(), TTable("NFE_PROCESSO_REFERENCIADO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Identificador, TColumn("IDENTIFICADOR", "Identificador", 450, ldAll, false))
    VO_PROPERTY(Origem, TColumn("ORIGEM", "Origem", 8, ldAll, false))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
