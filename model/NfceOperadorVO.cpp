/*
 * Maps TNfceOperadorVO to NFCE_OPERADOR: a generated id, login and senha text columns of size 160,
 * and a size-8 NivelAutorizacao column.
 */
#include "model/NfceOperadorVO.h"

QUOR_VO_CLASS(TNfceOperadorVO, "NfceOperadorVO");

void TNfceOperadorVO::Describe(TVOClassBuilder<TNfceOperadorVO>& vo) {
    vo.Class(TEntity(), TTable("NFCE_OPERADOR"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(Login), TColumn("LOGIN", "Login", 160, ldAll, false));
    vo.Property(VO_MEMBER(Senha), TColumn("SENHA", "Senha", 160, ldAll, false));
    vo.Property(VO_MEMBER(NivelAutorizacao), TColumn("NIVEL_AUTORIZACAO", "Nivel Autorizacao", 8, ldAll, false));
}
