/*
 * Maps a referenced process to NFE_PROCESSO_REFERENCIADO, linked to an invoice header through
 * ID_NFE_CABECALHO.
 */
#include "model/NfeProcessoReferenciadoVO.h"

QUOR_VO_CLASS(TNfeProcessoReferenciadoVO, "NfeProcessoReferenciadoVO");

void TNfeProcessoReferenciadoVO::Describe(TVOClassBuilder<TNfeProcessoReferenciadoVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_PROCESSO_REFERENCIADO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    // Identificador and Origem are text columns with no formatter.
    vo.Property(VO_MEMBER(Identificador), TColumn("IDENTIFICADOR", "Identificador", 450, ldAll, false));
    vo.Property(VO_MEMBER(Origem), TColumn("ORIGEM", "Origem", 8, ldAll, false));
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
