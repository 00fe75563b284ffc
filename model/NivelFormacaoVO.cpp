/*
 * Maps TNivelFormacaoVO to the NIVEL_FORMACAO table: a name, a description and three integer grau
 * codes, one each for CAGED, SEFIP and RAIS.
 */
#include "model/NivelFormacaoVO.h"

QUOR_VO_CLASS(TNivelFormacaoVO, "NivelFormacaoVO");

void TNivelFormacaoVO::Describe(TVOClassBuilder<TNivelFormacaoVO>& vo) {
    vo.Class(TEntity(), TTable("NIVEL_FORMACAO"));
    // Unlike some keys here, TId takes ldAll as a second argument; its field name still comes from
    // the column, FID.
    vo.Property(VO_MEMBER(Id), TId("ID", ldAll), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(Nome), TColumn("NOME", "Nome", 450, ldAll, false));
    vo.Property(VO_MEMBER(Descricao), TColumn("DESCRICAO", "Descricao", 450, ldAll, false));
    vo.Property(VO_MEMBER(GrauInstrucaoCaged),
                TColumn("GRAU_INSTRUCAO_CAGED", "Grau Instrucao Caged", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(GrauInstrucaoSefip),
                TColumn("GRAU_INSTRUCAO_SEFIP", "Grau Instrucao Sefip", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(GrauInstrucaoRais), TColumn("GRAU_INSTRUCAO_RAIS", "Grau Instrucao Rais", 80, ldAll, false),
                CodeFormat());
}
