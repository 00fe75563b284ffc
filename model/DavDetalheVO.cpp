/*
 * Maps TDavDetalheVO onto DAV_DETALHE and registers it as "DavDetalheVO". The properties are
 * declared in the same order as the members in the header, and each one names its table column.
 */
#include "model/DavDetalheVO.h"

QUOR_VO_CLASS(TDavDetalheVO, "DavDetalheVO");

void TDavDetalheVO::Describe(TVOClassBuilder<TDavDetalheVO>& vo) {
    vo.Class(TEntity(), TTable("DAV_DETALHE"));
    // Unlike the key of TDavCabecalhoVO, this TId is given only the column name, with no ldAll
    // argument.
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdProduto), TColumn("ID_PRODUTO", "Id Produto", 80, ldNone, false), CodeFormat());
    // Holds the owning header's ID. TDavCabecalhoVO joins its detail list on this column.
    vo.Property(VO_MEMBER(IdDavCabecalho), TColumn("ID_DAV_CABECALHO", "Id Dav Cabecalho", 80, ldNone, false),
                CodeFormat());
    vo.Property(VO_MEMBER(NumeroDav), TColumn("NUMERO_DAV", "Numero Dav", 80, ldAll, false));
    vo.Property(VO_MEMBER(DataEmissao), TColumn("DATA_EMISSAO", "Data Emissao", 80, ldAll, false));
    vo.Property(VO_MEMBER(Item), TColumn("ITEM", "Item", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Quantidade), TColumn("QUANTIDADE", "Quantidade", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorUnitario), TColumn("VALOR_UNITARIO", "Valor Unitario", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorTotal), TColumn("VALOR_TOTAL", "Valor Total", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Cancelado), TColumn("CANCELADO", "Cancelado", 8, ldAll, false));
    vo.Property(VO_MEMBER(MesclaProduto), TColumn("MESCLA_PRODUTO", "Mescla Produto", 8, ldAll, false));
    vo.Property(VO_MEMBER(GtinProduto), TColumn("GTIN_PRODUTO", "Gtin Produto", 112, ldAll, false));
    vo.Property(VO_MEMBER(NomeProduto), TColumn("NOME_PRODUTO", "Nome Produto", 450, ldAll, false));
    vo.Property(VO_MEMBER(UnidadeProduto), TColumn("UNIDADE_PRODUTO", "Unidade Produto", 80, ldAll, false));
    vo.Property(VO_MEMBER(TotalizadorParcial), TColumn("TOTALIZADOR_PARCIAL", "Totalizador Parcial", 80, ldAll, false));
    // As in the header, HashRegistro is stored in the LOGSS column.
    vo.Property(VO_MEMBER(HashRegistro), TColumn("LOGSS", "Logss", 256, ldAll, false));
    // Persiste is the only property here whose TColumn ends in true and the only one bound to a
    // named field, FPersiste, through Field().
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
