#include "model/NivelFormacaoVO.h"

QUOR_VO_CLASS(TNivelFormacaoVO, "NivelFormacaoVO")
    .Class(TEntity(), TTable("NIVEL_FORMACAO"))
    VO_PROPERTY(Id, TId("ID", ldAll), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(Nome, TColumn("NOME", "Nome", 450, ldAll, false))
    VO_PROPERTY(Descricao, TColumn("DESCRICAO", "Descricao", 450, ldAll, false))
    VO_PROPERTY(GrauInstrucaoCaged, TColumn("GRAU_INSTRUCAO_CAGED", "Grau Instrucao Caged", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(GrauInstrucaoSefip, TColumn("GRAU_INSTRUCAO_SEFIP", "Grau Instrucao Sefip", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(GrauInstrucaoRais, TColumn("GRAU_INSTRUCAO_RAIS", "Grau Instrucao Rais", 80, ldAll, false), TFormatter("000000", taCenter))
QUOR_VO_END
