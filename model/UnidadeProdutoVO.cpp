/*
 * Maps TUnidadeProdutoVO to UNIDADE_PRODUTO; TProdutoVO holds one as its UnidadeProdutoVO child.
 * No JsonOrder is given, so the JSON follows these Property calls.
 */
#include "model/UnidadeProdutoVO.h"

QUOR_VO_CLASS(TUnidadeProdutoVO, "UnidadeProdutoVO");

void TUnidadeProdutoVO::Describe(TVOClassBuilder<TUnidadeProdutoVO>& vo) {
    vo.Class(TEntity(), TTable("UNIDADE_PRODUTO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(Sigla), TColumn("SIGLA", "Sigla", 80, ldAll, false));
    vo.Property(VO_MEMBER(Descricao), TColumn("DESCRICAO", "Descricao", 450, ldAll, false));
    vo.Property(VO_MEMBER(PodeFracionar), TColumn("PODE_FRACIONAR", "Pode Fracionar", 8, ldAll, false));
}
