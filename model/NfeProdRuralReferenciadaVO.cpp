/*
 * Maps a referenced rural producer invoice to NFE_PROD_RURAL_REFERENCIADA, linked to an invoice
 * header through ID_NFE_CABECALHO.
 */
#include "model/NfeProdRuralReferenciadaVO.h"

QUOR_VO_CLASS(TNfeProdRuralReferenciadaVO, "NfeProdRuralReferenciadaVO");

void TNfeProdRuralReferenciadaVO::Describe(TVOClassBuilder<TNfeProdRuralReferenciadaVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_PROD_RURAL_REFERENCIADA"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    // CodigoUf and NumeroNf are ints with CodeFormat, while AnoMes, Modelo and Serie stay
    // unformatted text.
    vo.Property(VO_MEMBER(CodigoUf), TColumn("CODIGO_UF", "Codigo Uf", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(AnoMes), TColumn("ANO_MES", "Ano Mes", 32, ldAll, false));
    // Cnpj and Cpf are separate columns, each with its own CnpjFormat or CpfFormat, unlike the
    // single CpfCnpj column of TNfeEmitenteVO and TNfeLocalEntregaVO.
    vo.Property(VO_MEMBER(Cnpj), TColumn("CNPJ", "Cnpj", 112, ldAll, false), CnpjFormat());
    vo.Property(VO_MEMBER(Cpf), TColumn("CPF", "Cpf", 88, ldAll, false), CpfFormat());
    vo.Property(VO_MEMBER(InscricaoEstadual), TColumn("INSCRICAO_ESTADUAL", "Inscricao Estadual", 112, ldAll, false));
    vo.Property(VO_MEMBER(Modelo), TColumn("MODELO", "Modelo", 16, ldAll, false));
    vo.Property(VO_MEMBER(Serie), TColumn("SERIE", "Serie", 24, ldAll, false));
    vo.Property(VO_MEMBER(NumeroNf), TColumn("NUMERO_NF", "Numero Nf", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
