/*
 * Maps TTributOperacaoFiscalVO to TRIBUT_OPERACAO_FISCAL with a CFOP code, a CfopDescricao display
 * column and an owned TCfopVO child, in a fixed JSON order.
 */
#include "model/TributOperacaoFiscalVO.h"

TTributOperacaoFiscalVO::TTributOperacaoFiscalVO() : CfopVO(std::make_unique<TCfopVO>()) {}

QUOR_VO_CLASS(TTributOperacaoFiscalVO, "TributOperacaoFiscalVO");

void TTributOperacaoFiscalVO::Describe(TVOClassBuilder<TTributOperacaoFiscalVO>& vo) {
    vo.Class(TEntity(), TTable("TRIBUT_OPERACAO_FISCAL"));
    vo.Property(VO_MEMBER(Id), TId("ID", ldAll), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdEmpresa), TColumn("ID_EMPRESA", "Id Empresa", 80, ldNone, false), CodeFormat());
    vo.Property(VO_MEMBER(Descricao), TColumn("DESCRICAO", "Descricao", 450, ldAll, false));
    vo.Property(VO_MEMBER(DescricaoNaNf), TColumn("DESCRICAO_NA_NF", "Descricao Na Nf", 450, ldAll, false));
    vo.Property(VO_MEMBER(Cfop), TColumn("CFOP", "Cfop", 80, ldAll, false), TFormatter(taCenter));
    // As a TColumnDisplay it sets both ColumnDisplay and Column, and its field is named after the
    // member, FCfopDescricao, not after the column CFOP.DESCRICAO.
    vo.Property(VO_MEMBER(CfopDescricao),
                TColumnDisplay("CFOP.DESCRICAO", "Descrição CFOP", 200, TLocalDisplayColumn{ldGrid, ldLookup}, ftString,
                               "CfopVO.TCfopVO", true));
    vo.Property(VO_MEMBER(Observacao), TColumn("OBSERVACAO", "Observacao", 450, ldAll, false));
    vo.Property(VO_MEMBER(CfopVO), TAssociation("CFOP", "CFOP"));
    // All eight field names are listed, so none is appended. Columns use their column names, while
    // the display column and the child use their member names.
    vo.JsonOrder({
        "FID",
        "FID_EMPRESA",
        "FDESCRICAO",
        "FDESCRICAO_NA_NF",
        "FCFOP",
        "FOBSERVACAO",
        "FCfopDescricao",
        "FCfopVO",
    });
}
