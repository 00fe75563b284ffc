#include "model/UnidadeProdutoVO.h"

QUOR_VO_CLASS(TUnidadeProdutoVO, "UnidadeProdutoVO")
    .Class(TEntity(), TTable("UNIDADE_PRODUTO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(Sigla, TColumn("SIGLA", "Sigla", 80, ldAll, false))
    VO_PROPERTY(Descricao, TColumn("DESCRICAO", "Descricao", 450, ldAll, false))
    VO_PROPERTY(PodeFracionar, TColumn("PODE_FRACIONAR", "Pode Fracionar", 8, ldAll, false))
QUOR_VO_END
