#include "model/NfceFechamentoVO.h"

QUOR_VO_CLASS(TNfceFechamentoVO, "NfceFechamentoVO")
    .Class(TEntity(), TTable("NFCE_FECHAMENTO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfceMovimento, TColumn("ID_NFCE_MOVIMENTO", "Id Nfce Movimento", 80, ldNone, false), TFormatter("000000", taCenter))
    VO_PROPERTY(TipoPagamento, TColumn("TIPO_PAGAMENTO", "Tipo Pagamento", 130, ldAll, false))
    VO_PROPERTY(Valor, TColumn("VALOR", "Valor", 100, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
QUOR_VO_END
