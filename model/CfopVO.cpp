#include "model/CfopVO.h"

QUOR_VO_CLASS(TCfopVO, "CfopVO")
    .Class(TEntity(), TTable("CFOP"))
    VO_PROPERTY(Id, TId("ID", ldAll), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(Cfop, TColumn("CFOP", "Cfop", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Descricao, TColumn("DESCRICAO", "Descricao", 450, ldAll, false))
    VO_PROPERTY(Aplicacao, TColumn("APLICACAO", "Aplicacao", 450, ldAll, false))
QUOR_VO_END
