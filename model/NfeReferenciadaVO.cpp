#include "model/NfeReferenciadaVO.h"

QUOR_VO_CLASS(TNfeReferenciadaVO, "NfeReferenciadaVO")
    .Class(TEntity(), TTable("NFE_REFERENCIADA"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(ChaveAcesso, TColumn("CHAVE_ACESSO", "Chave Acesso", 352, ldAll, false))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
