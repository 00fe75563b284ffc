/*
 * Maps the billing summary of an invoice to NFE_FATURA, linked to its header through
 * ID_NFE_CABECALHO, with all three money values formatted as amounts.
 */
#include "model/NfeFaturaVO.h"

QUOR_VO_CLASS(TNfeFaturaVO, "NfeFaturaVO");

void TNfeFaturaVO::Describe(TVOClassBuilder<TNfeFaturaVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_FATURA"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(Numero), TColumn("NUMERO", "Numero", 450, ldAll, false));
    // ValorOriginal, ValorDesconto and ValorLiquido are separate columns; the mapping does not
    // derive any one of them from the others.
    vo.Property(VO_MEMBER(ValorOriginal), TColumn("VALOR_ORIGINAL", "Valor Original", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorDesconto), TColumn("VALOR_DESCONTO", "Valor Desconto", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorLiquido), TColumn("VALOR_LIQUIDO", "Valor Liquido", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
