#include "model/CfopVO.h"

QUOR_VO_CLASS(TCfopVO, "CfopVO");

void TCfopVO::Describe(TVOClassBuilder<TCfopVO>& vo) {
    vo.Class(TEntity(), TTable("CFOP"));
    vo.Property(VO_MEMBER(Id), TId("ID", ldAll), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(Cfop), TColumn("CFOP", "Cfop", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Descricao), TColumn("DESCRICAO", "Descricao", 450, ldAll, false));
    vo.Property(VO_MEMBER(Aplicacao), TColumn("APLICACAO", "Aplicacao", 450, ldAll, false));
}
