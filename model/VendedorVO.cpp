#include "model/VendedorVO.h"

QUOR_VO_CLASS(TVendedorVO, "VendedorVO")
    .Class(TEntity(), TTable("VENDEDOR"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdColaborador, TColumn("ID_COLABORADOR", "Id Colaborador", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Comissao, TColumn("COMISSAO", "Comissao", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(MetaVendas, TColumn("META_VENDAS", "Meta Vendas", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
QUOR_VO_END
