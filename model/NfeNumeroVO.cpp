/*
 * Maps a series number record to NFE_NUMERO. It is keyed per company through ID_EMPRESA rather
 * than per invoice and has no Persiste column.
 */
#include "model/NfeNumeroVO.h"

QUOR_VO_CLASS(TNfeNumeroVO, "NfeNumeroVO");

void TNfeNumeroVO::Describe(TVOClassBuilder<TNfeNumeroVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_NUMERO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdEmpresa), TColumn("ID_EMPRESA", "Id Empresa", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Serie), TColumn("SERIE", "Serie", 24, ldAll, false));
    // Numero is an int shown with CodeFormat.
    vo.Property(VO_MEMBER(Numero), TColumn("NUMERO", "Numero", 80, ldAll, false), CodeFormat());
}
