#include "model/NfeDuplicataVO.h"

QUOR_VO_CLASS(TNfeDuplicataVO, "NfeDuplicataVO")
    .Class(TEntity(), TTable("NFE_DUPLICATA"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Numero, TColumn("NUMERO", "Numero", 450, ldAll, false))
    VO_PROPERTY(DataVencimento, TColumn("DATA_VENCIMENTO", "Data Vencimento", 80, ldAll, false))
    VO_PROPERTY(Valor, TColumn("VALOR", "Valor", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
