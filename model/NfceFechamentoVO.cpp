/*
 * Maps TNfceFechamentoVO, a payment type with its amount, to NFCE_FECHAMENTO. Valor uses
 * AmountFormat, and IdNfceMovimento is the only column here passing ldNone rather than ldAll.
 */
#include "model/NfceFechamentoVO.h"

QUOR_VO_CLASS(TNfceFechamentoVO, "NfceFechamentoVO");

void TNfceFechamentoVO::Describe(TVOClassBuilder<TNfceFechamentoVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_FECHAMENTO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfceMovimento), TColumn("ID_NFCE_MOVIMENTO", "Id Nfce Movimento", 80, ldNone, false),
                CodeFormat());
    vo.Property(VO_MEMBER(TipoPagamento), TColumn("TIPO_PAGAMENTO", "Tipo Pagamento", 130, ldAll, false));
    vo.Property(VO_MEMBER(Valor), TColumn("VALOR", "Valor", 100, ldAll, false), AmountFormat());
}
