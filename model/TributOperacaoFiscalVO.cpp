#include "model/TributOperacaoFiscalVO.h"

TTributOperacaoFiscalVO::TTributOperacaoFiscalVO()
    : CfopVO(std::make_unique<TCfopVO>()) {}

QUOR_VO_CLASS(TTributOperacaoFiscalVO, "TributOperacaoFiscalVO")
    .Class(TEntity(), TTable("TRIBUT_OPERACAO_FISCAL"))
    VO_PROPERTY(Id, TId("ID", ldAll), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdEmpresa, TColumn("ID_EMPRESA", "Id Empresa", 80, ldNone, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Descricao, TColumn("DESCRICAO", "Descricao", 450, ldAll, false))
    VO_PROPERTY(DescricaoNaNf, TColumn("DESCRICAO_NA_NF", "Descricao Na Nf", 450, ldAll, false))
    VO_PROPERTY(Cfop, TColumn("CFOP", "Cfop", 80, ldAll, false), TFormatter(taCenter))
    VO_PROPERTY(CfopDescricao, TColumnDisplay("CFOP.DESCRICAO", "Descrição CFOP", 200, TLocalDisplayColumn{ldGrid, ldLookup}, ftString, "CfopVO.TCfopVO", true))
    VO_PROPERTY(Observacao, TColumn("OBSERVACAO", "Observacao", 450, ldAll, false))
    VO_PROPERTY(CfopVO, TAssociation("CFOP", "CFOP"))
    .JsonOrder({"FID", "FID_EMPRESA", "FDESCRICAO", "FDESCRICAO_NA_NF", "FCFOP", "FOBSERVACAO", "FCfopDescricao", "FCfopVO"})
QUOR_VO_END
