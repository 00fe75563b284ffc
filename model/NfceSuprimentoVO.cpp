#include "model/NfceSuprimentoVO.h"

QUOR_VO_CLASS(TNfceSuprimentoVO, "NfceSuprimentoVO")
    .Class(TEntity(), TTable("NFCE_SUPRIMENTO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfceMovimento, TColumn("ID_NFCE_MOVIMENTO", "Id Nfce Movimento", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(DataSuprimento, TColumn("DATA_SUPRIMENTO", "Data Suprimento", 80, ldAll, false))
    VO_PROPERTY(Valor, TColumn("VALOR", "Valor", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Observacao, TColumn("OBSERVACAO", "Observacao", 450, ldAll, false))
QUOR_VO_END
