/*
 * Describes how TNfeCteReferenciadoVO maps to table NFE_CTE_REFERENCIADO. Each member is tied to a
 * column name, a label, a number, two flags and, for ints, CodeFormat.
 */
#include "model/NfeCteReferenciadoVO.h"

QUOR_VO_CLASS(TNfeCteReferenciadoVO, "NfeCteReferenciadoVO");

void TNfeCteReferenciadoVO::Describe(TVOClassBuilder<TNfeCteReferenciadoVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_CTE_REFERENCIADO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(ChaveAcesso), TColumn("CHAVE_ACESSO", "Chave Acesso", 352, ldAll, false));
    // Persiste differs from every other property here: it takes ldNone and true instead of ldAll
    // and false, and it is bound to the explicitly named field FPersiste.
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
