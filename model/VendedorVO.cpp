/*
 * Describes TVendedorVO: the VENDEDOR table, its key ID and three columns, each field named "F"
 * plus its column, such as FCOMISSAO. The descriptor is built once, on first use.
 */
#include "model/VendedorVO.h"

QUOR_VO_CLASS(TVendedorVO, "VendedorVO");

void TVendedorVO::Describe(TVOClassBuilder<TVendedorVO>& vo) {
    vo.Class(TEntity(), TTable("VENDEDOR"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdColaborador), TColumn("ID_COLABORADOR", "Id Colaborador", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Comissao), TColumn("COMISSAO", "Comissao", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(MetaVendas), TColumn("META_VENDAS", "Meta Vendas", 168, ldAll, false), AmountFormat());
}
