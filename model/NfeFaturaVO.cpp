#include "model/NfeFaturaVO.h"

QUOR_VO_CLASS(TNfeFaturaVO, "NfeFaturaVO")
    .Class(TEntity(), TTable("NFE_FATURA"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Numero, TColumn("NUMERO", "Numero", 450, ldAll, false))
    VO_PROPERTY(ValorOriginal, TColumn("VALOR_ORIGINAL", "Valor Original", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorDesconto, TColumn("VALOR_DESCONTO", "Valor Desconto", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorLiquido, TColumn("VALOR_LIQUIDO", "Valor Liquido", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
