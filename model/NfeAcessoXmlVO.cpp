/*
 * Maps NFE_ACESSO_XML rows. Each row points at an NFE_CABECALHO row through ID_NFE_CABECALHO and
 * carries a CNPJ and a CPF, each shown through its own format.
 */
#include "model/NfeAcessoXmlVO.h"

QUOR_VO_CLASS(TNfeAcessoXmlVO, "NfeAcessoXmlVO");

void TNfeAcessoXmlVO::Describe(TVOClassBuilder<TNfeAcessoXmlVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_ACESSO_XML"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(Cnpj), TColumn("CNPJ", "Cnpj", 112, ldAll, false), CnpjFormat());
    vo.Property(VO_MEMBER(Cpf), TColumn("CPF", "Cpf", 88, ldAll, false), CpfFormat());
}
