/*
 * Maps a referenced electronic invoice to NFE_REFERENCIADA; besides the keys it stores only the
 * ChaveAcesso text column and Persiste.
 */
#include "model/NfeReferenciadaVO.h"

QUOR_VO_CLASS(TNfeReferenciadaVO, "NfeReferenciadaVO");

void TNfeReferenciadaVO::Describe(TVOClassBuilder<TNfeReferenciadaVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_REFERENCIADA"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    // ChaveAcesso is text with no formatter, the same column name TNfeExportacaoVO uses.
    vo.Property(VO_MEMBER(ChaveAcesso), TColumn("CHAVE_ACESSO", "Chave Acesso", 352, ldAll, false));
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
