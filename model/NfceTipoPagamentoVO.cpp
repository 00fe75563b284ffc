#include "model/NfceTipoPagamentoVO.h"

QUOR_VO_CLASS(TNfceTipoPagamentoVO, "NfceTipoPagamentoVO")
    .Class(TEntity(), TTable("NFCE_TIPO_PAGAMENTO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(Codigo, TColumn("CODIGO", "Codigo", 24, ldAll, false))
    VO_PROPERTY(Descricao, TColumn("DESCRICAO", "Descricao", 160, ldAll, false))
    VO_PROPERTY(PermiteTroco, TColumn("PERMITE_TROCO", "Permite Troco", 8, ldAll, false))
    VO_PROPERTY(GeraParcelas, TColumn("GERA_PARCELAS", "Gera Parcelas", 8, ldAll, false))
QUOR_VO_END
