#include "model/NfceSangriaVO.h"

QUOR_VO_CLASS(TNfceSangriaVO, "NfceSangriaVO")
    .Class(TEntity(), TTable("NFCE_SANGRIA"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfceMovimento, TColumn("ID_NFCE_MOVIMENTO", "Id Nfce Movimento", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(DataSangria, TColumn("DATA_SANGRIA", "Data Sangria", 80, ldAll, false))
    VO_PROPERTY(Valor, TColumn("VALOR", "Valor", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Observacao, TColumn("OBSERVACAO", "Observacao", 450, ldAll, false))
QUOR_VO_END
